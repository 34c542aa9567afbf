// The system's hotkeys through RegisterHotKey, for the window that hears WM_HOTKEY: each action's key is
// registered under an id of its own and with MOD_NOREPEAT, so that a key held down acts once.
#pragma once

#include <windows.h>

#include <array>
#include <string>

#include "keys/hotkey.h"

namespace morvaine {

class Win32HotkeyPort final : public HotkeyPort {
public:
    explicit Win32HotkeyPort(HWND window = nullptr) : window_(window) {}
    ~Win32HotkeyPort() override;
    Win32HotkeyPort(const Win32HotkeyPort&) = delete;
    Win32HotkeyPort& operator=(const Win32HotkeyPort&) = delete;
    void setWindow(HWND window) { window_ = window; }

    bool registerKey(int action, const Hotkey& key) override;
    void unregisterKey(int action) override;

    // The action a WM_HOTKEY's id stands for; -1 for an id that is none of ours.
    static int actionOf(WPARAM id);
    // The action a WM_HOTKEY asks for, or -1: an id that is none of ours, or the auto-repeat of a key still
    // held since it last acted. MOD_NOREPEAT asks the system to send no repeats, but not every system
    // honours it (Wine does not), so the key is also watched until it is let go.
    int pressed(WPARAM id);

private:
    static void CALLBACK watchHeldKeys(HWND window, UINT, UINT_PTR timer, DWORD);
    HWND window_;
    std::array<Hotkey, kHotkeyActions> keys_{};
    std::array<bool, kHotkeyActions> held_{};
    bool watching_ = false;
};

// The system's name of a key alone ("F1", "Z", "Num 1"), for hotkeyText.
std::string keyName(UINT virtualKey);

}  // namespace morvaine
