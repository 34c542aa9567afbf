#include "platform/win32_hotkeys.h"

#include <utility>

#include "platform/text_conversion.h"

namespace morvaine {

namespace {

// Ids of an application's hotkeys lie between 0x0000 and 0xBFFF.
constexpr int kFirstHotkeyId = 0x4D00;
// Windows 7 and later: no WM_HOTKEY for the key's auto-repeat.
constexpr UINT kModNoRepeat = 0x4000;
// How often a key that acted is looked at until it is let go, and the timer and window property that do it.
constexpr UINT kHeldKeyPollMs = 30;
constexpr UINT_PTR kHeldKeyTimer = 0x4D48;
constexpr wchar_t kPortProperty[] = L"MorvaineHotkeyPort";

}  // namespace

Win32HotkeyPort::~Win32HotkeyPort() {
    if (watching_ && window_) {
        KillTimer(window_, kHeldKeyTimer);
        RemovePropW(window_, kPortProperty);
    }
}

bool Win32HotkeyPort::registerKey(int action, const Hotkey& key) {
    if (!window_ || !isHotkey(key) || action < 0 || action >= kHotkeyActions) return false;
    if (!RegisterHotKey(window_, kFirstHotkeyId + action, key.modifiers | kModNoRepeat, key.key)) return false;
    keys_[static_cast<std::size_t>(action)] = key;
    held_[static_cast<std::size_t>(action)] = false;
    return true;
}

void Win32HotkeyPort::unregisterKey(int action) {
    if (!window_ || action < 0 || action >= kHotkeyActions) return;
    UnregisterHotKey(window_, kFirstHotkeyId + action);
    keys_[static_cast<std::size_t>(action)] = Hotkey{};
    held_[static_cast<std::size_t>(action)] = false;
}

int Win32HotkeyPort::actionOf(WPARAM id) {
    const auto action = static_cast<long long>(id) - kFirstHotkeyId;
    return action >= 0 && action < kHotkeyActions ? static_cast<int>(action) : -1;
}

int Win32HotkeyPort::pressed(WPARAM id) {
    const int action = actionOf(id);
    if (action < 0 || !keys_[static_cast<std::size_t>(action)].bound()) return -1;
    if (std::exchange(held_[static_cast<std::size_t>(action)], true)) return -1;
    if (!watching_ && window_) {
        SetPropW(window_, kPortProperty, this);
        watching_ = SetTimer(window_, kHeldKeyTimer, kHeldKeyPollMs, &Win32HotkeyPort::watchHeldKeys) != 0;
        // Without the watch a key would never act again: let it act at every press instead.
        if (!watching_) held_[static_cast<std::size_t>(action)] = false;
    }
    return action;
}

// A key counts as let go once the system reports it up; the watch ends when no key is held.
void CALLBACK Win32HotkeyPort::watchHeldKeys(HWND window, UINT, UINT_PTR timer, DWORD) {
    auto* port = static_cast<Win32HotkeyPort*>(GetPropW(window, kPortProperty));
    if (!port || timer != kHeldKeyTimer) return;
    bool anyHeld = false;
    for (int action = 0; action < kHotkeyActions; ++action) {
        bool& held = port->held_[static_cast<std::size_t>(action)];
        if (held && !(GetAsyncKeyState(static_cast<int>(port->keys_[static_cast<std::size_t>(action)].key)) & 0x8000))
            held = false;
        anyHeld = anyHeld || held;
    }
    if (!anyHeld) {
        KillTimer(window, kHeldKeyTimer);
        RemovePropW(window, kPortProperty);
        port->watching_ = false;
    }
}

std::string keyName(UINT virtualKey) {
    UINT scanCode = MapVirtualKeyW(virtualKey, MAPVK_VK_TO_VSC);
    // The keys that share a scan code with one of the number pad are told apart by the extended bit.
    if (isExtendedKey(virtualKey)) scanCode |= 0x100;
    wchar_t name[64] = {};
    const int length = GetKeyNameTextW(static_cast<LONG>(scanCode << 16), name, 64);
    if (length > 0) return toUtf8(std::wstring_view(name, static_cast<std::size_t>(length)));
    return "Key " + std::to_string(virtualKey);
}

}  // namespace morvaine
