/*
 * Registers the actions' keys through a HotkeyPort and translates a key between RegisterHotKey's
 * form, the hot-key control's 16-bit value and readable text. held_ tracks which actions are
 * registered now: bind sets its flags, release clears them. The conversions keep no state of their
 * own.
 */
#include "keys/hotkey.h"

#include <utility>

namespace morvaine {

namespace {
constexpr std::uint32_t kAllModifiers = kModAlt | kModControl | kModShift | kModWin;
}  // namespace

bool isHotkey(const Hotkey& key) { return key.key >= 1 && key.key <= 254 && (key.modifiers & ~kAllModifiers) == 0; }

std::vector<int> HotkeyBindings::bind(HotkeyPort& port, const ActionKeys& keys) {
    // Must come first: the loop below only sets flags in held_, so a key from an earlier bind
    // would stay registered.
    release(port);
    std::vector<int> refused;
    for (int action = 0; action < kHotkeyActions; ++action) {
        const Hotkey& key = keys[static_cast<std::size_t>(action)];
        if (!key.bound()) continue;
        // An invalid key never reaches the port and is reported like one the port turns down;
        // unbound actions are not reported.
        if (isHotkey(key) && port.registerKey(action, key)) held_[static_cast<std::size_t>(action)] = true;
        else refused.push_back(action);
    }
    return refused;
}

void HotkeyBindings::release(HotkeyPort& port) {
    for (int action = 0; action < kHotkeyActions; ++action) {
        // The flag is cleared as it is read, so a second release unregisters nothing.
        if (std::exchange(held_[static_cast<std::size_t>(action)], false)) port.unregisterKey(action);
    }
}

std::string actionTitle(int action) {
    if (action == kUndoAction) return "Undo";
    if (action == kRedoAction) return "Redo";
    return "Slot " + std::to_string(action + 1);
}

namespace {
constexpr std::uint16_t kControlShift = 0x01, kControlCtrl = 0x02, kControlAlt = 0x04, kControlExtended = 0x08;
}  // namespace

bool isExtendedKey(std::uint32_t virtualKey) {
    // Page Up 0x21, Page Down 0x22, End 0x23, Home 0x24, the arrows 0x25-0x28, Insert 0x2D, Delete 0x2E,
    // the pad's divide key 0x6F, Num Lock 0x90: Windows' virtual-key codes.
    return (virtualKey >= 0x21 && virtualKey <= 0x28) || virtualKey == 0x2D || virtualKey == 0x2E ||
           virtualKey == 0x6F || virtualKey == 0x90;
}

bool controlShows(const Hotkey& key) { return (key.modifiers & kModWin) == 0; }

// For Win+F1 the box is given 0; left untouched it still holds 0, so the key comes back with its
// Win bit.
Hotkey keyToSet(const Hotkey& current, std::uint16_t given, std::uint16_t inBox) {
    return inBox == given ? current : hotkeyOfControl(inBox);
}

Hotkey hotkeyOfControl(std::uint16_t value) {
    const std::uint16_t flags = value >> 8;
    std::uint32_t modifiers = 0;
    if (flags & kControlShift) modifiers |= kModShift;
    if (flags & kControlCtrl) modifiers |= kModControl;
    if (flags & kControlAlt) modifiers |= kModAlt;
    return Hotkey{modifiers, static_cast<std::uint32_t>(value & 0xFF)};
}

// Ctrl+Right (key 0x27) gets flags 0x02 | 0x08 = 0x0A, hence 0x0A27; hotkeyOfControl drops the
// extended flag, which is derived again here.
std::uint16_t controlValueOf(const Hotkey& key) {
    if (!controlShows(key) || !key.bound()) return 0;
    std::uint16_t flags = isExtendedKey(key.key) ? kControlExtended : 0;
    if (key.modifiers & kModShift) flags |= kControlShift;
    if (key.modifiers & kModControl) flags |= kControlCtrl;
    if (key.modifiers & kModAlt) flags |= kControlAlt;
    return static_cast<std::uint16_t>((flags << 8) | (key.key & 0xFF));
}

std::string hotkeyText(const Hotkey& key, std::string_view keyName) {
    std::string text;
    if (key.modifiers & kModControl) text += "Ctrl+";
    if (key.modifiers & kModAlt) text += "Alt+";
    if (key.modifiers & kModShift) text += "Shift+";
    if (key.modifiers & kModWin) text += "Win+";
    return text + std::string(keyName);
}

}  // namespace morvaine
