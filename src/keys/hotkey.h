// A key bound to an action of the program (a preset slot, undo, redo) as RegisterHotKey takes it, the port
// that registers it with the system, and the key as a player reads it and as the standard hot-key control
// holds it. The settings keep the keys (settings/settings.h); what a key does is the application's
// (app/hotkeys.h); the platform registers them (platform/win32_hotkeys.h).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace morvaine {

inline constexpr int kPresetSlots = 9;
// The actions a hotkey can be bound to: the preset slots 1 to 9 (0 to 8 here), then undo and redo.
inline constexpr int kUndoAction = kPresetSlots;
inline constexpr int kRedoAction = kPresetSlots + 1;
inline constexpr int kHotkeyActions = kPresetSlots + 2;

// The modifier bits as RegisterHotKey takes them.
inline constexpr std::uint32_t kModAlt = 0x1;
inline constexpr std::uint32_t kModControl = 0x2;
inline constexpr std::uint32_t kModShift = 0x4;
inline constexpr std::uint32_t kModWin = 0x8;

struct Hotkey {
    std::uint32_t modifiers = 0;
    std::uint32_t key = 0;  // a virtual-key code, 1 to 254; 0 while nothing is bound
    bool bound() const { return key != 0; }
    bool operator==(const Hotkey&) const = default;
};

// What a key may be: a virtual-key code RegisterHotKey takes, with no other modifiers.
bool isHotkey(const Hotkey& key);

// The system's hotkeys: a key registered here reaches the program whichever window is in front, and is
// taken from every other program, the game included, for as long as it is registered.
class HotkeyPort {
public:
    virtual ~HotkeyPort() = default;
    // False when the key cannot be registered: another program holds it, or the system refuses it.
    virtual bool registerKey(int action, const Hotkey& key) = 0;
    virtual void unregisterKey(int action) = 0;
};

// The keys bound to the actions, as registered: a key another program holds stays off, and the window says
// which. Before a restart as administrator the keys are let go (the new instance registers them) and taken
// again when the restart does not happen.
using ActionKeys = std::array<Hotkey, kHotkeyActions>;
class HotkeyBindings {
public:
    // Lets go of every key held, then registers each one bound; the actions whose key could not be
    // registered.
    std::vector<int> bind(HotkeyPort& port, const ActionKeys& keys);
    void release(HotkeyPort& port);
    bool holds(int action) const { return held_.at(static_cast<std::size_t>(action)); }

private:
    std::array<bool, kHotkeyActions> held_{};
};

// "Slot 3", "Undo", "Redo": an action as the Hotkeys window names it.
std::string actionTitle(int action);

// The standard hot-key control's value (the virtual key in the low byte, its flags in the high byte:
// Shift 0x01, Ctrl 0x02, Alt 0x04, an extended key 0x08) as RegisterHotKey takes it, and back. The
// control's Shift and Alt are RegisterHotKey's Alt and Shift the other way round; it has no Win, so a key
// with Win is one it cannot show: its value for one is 0, an empty box. An extended key gets the control's
// extended flag, so that the box names it ("Right", not "Num 6").
Hotkey hotkeyOfControl(std::uint16_t value);
std::uint16_t controlValueOf(const Hotkey& key);
bool controlShows(const Hotkey& key);
// The keys that share a scan code with a key of the number pad and are told apart from it by the extended
// flag: Page Up, Page Down, End, Home, the arrows, Insert, Delete, the pad's divide key and Num Lock.
bool isExtendedKey(std::uint32_t virtualKey);
// The key "Set key" binds to an action: the key typed into the box; or, while the box still holds the value
// it was given for the action's key (`given`), that key exactly as it is -- a key the box cannot show (with
// Win) is never bound as another key.
Hotkey keyToSet(const Hotkey& current, std::uint16_t given, std::uint16_t inBox);

// "Ctrl+Shift+F1": a key as a player reads it; `keyName` is the system's name of the key alone.
std::string hotkeyText(const Hotkey& key, std::string_view keyName);

}  // namespace morvaine
