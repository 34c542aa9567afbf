// What a hotkey does while the game has the focus: a preset slot's key loads that slot's preset for the
// car the editor has loaded, and the undo and redo keys take back or bring back the last write, as
// Ctrl+Z and Ctrl+Y do. A key never raises a message box (a modal box would take the focus from the
// game): it runs through the command gate as a command whose messages go to the notice. A key acts only
// when the editor has a car loaded from the game running now, that car is the game's, no edit waits for
// Apply and the gate is open (no other command, dialog or hand-over under way); otherwise it writes nothing
// and the notice says why. What the notice says a key did comes from its write command's own record --
// what the game took and what it refused -- never from the editor's values.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/command_gate.h"
#include "cardata/editor_state.h"
#include "cardata/editor_view.h"
#include "game/user_dialogs.h"
#include "presets/preset_file.h"
#include "settings/settings.h"

namespace morvaine {

inline constexpr std::string_view kKeyBusy = "Morvaine is busy: the key was not taken";
inline constexpr std::string_view kKeyEditsWait = "Edits wait for Apply in Morvaine";
inline constexpr std::string_view kKeyNoCar = "No car loaded in Morvaine";
inline constexpr std::string_view kKeyGameChanged = "The game has been closed or restarted since Morvaine loaded its car";
inline constexpr std::string_view kKeyOtherCar = "The game has another car loaded than Morvaine";
inline constexpr std::string_view kKeyNothingToUndo = "Nothing to undo";
inline constexpr std::string_view kKeyNothingToRedo = "Nothing to redo";

struct KeyPress {
    int action = 0;          // a preset slot 0..8, kUndoAction or kRedoAction
    bool editsWait = false;  // the editor holds edits that Apply has not written
};

struct KeyOutcome {
    std::string notice;
    bool refused = false;  // nothing was written: the notice says why
};

// The key's command, run through the gate with its messages collected for the notice; refused when the gate
// is closed (another command runs, a dialog is up, a hand-over waits). `gate` must be the dialogs `s` was
// made with.
KeyOutcome runHotkey(EditorState& s, EditorView& view, PresetFiles& files, const Settings& settings,
                     CommandGate& gate, const KeyPress& press);

// The setups kept per car: when a game process is seen with a car whose setup is kept and the car holds
// exactly the factory values (a game just started), the kept preset is loaded once, as a write command
// named "Keep <file>"; a car that holds anything else is left alone and the notice says so. Each game
// process and car is tried once, whatever comes of it, and only when first seen: a setup kept while a game
// runs waits for the next game process (the player has had this one's car in hand meanwhile).
class KeptSetups {
public:
    // After a load of the car from the game (a poll that found a car), through the gate as a key's command
    // is; nothing when there was nothing to do or the gate was closed (the next poll tries again).
    std::optional<KeyOutcome> carLoaded(EditorState& s, EditorView& view, PresetFiles& files,
                                        const Settings& settings, CommandGate& gate);
    // The game process and car the editor has loaded now count as tried: a setup kept from now on waits for
    // the next game process.
    void seen(const EditorState& s);

private:
    struct Tried {
        ProcessId process;
        ProcessStart start;
        int car;
        bool operator==(const Tried&) const = default;
    };
    std::vector<Tried> tried_;
};

// A key chosen for an action in the Hotkeys window: the settings to write once the key is registered, or,
// when it cannot be bound, the message that says why, with the keys registered as they were. A key
// another action has is refused; so is one another program holds (RegisterHotKey refuses it), and that
// binding stays off. An unbound key clears the action's binding. `keyName` is the system's name of the
// key alone.
struct KeyChoice {
    std::optional<Settings> settings;
    std::string message;
};
KeyChoice chooseHotkey(const Settings& current, int action, const Hotkey& key, std::string_view keyName,
                       HotkeyPort& port, HotkeyBindings& bindings);

// "No preset in slot 3 for the XR GT".
std::string noPresetNotice(int slot, std::string_view carName);

// What the Presets page says of the loaded car's kept setup: "Kept for the XR GT: race.mrv", or
// "No setup kept for the XR GT"; nothing for a car that cannot be edited.
std::string keptSetupText(const Settings& settings, std::string_view carCode, std::string_view carName);

// A preset file chosen for the loaded car, a slot's or the one to keep: its path as the settings name it,
// or, when it cannot be, the message (and title) that says why: a file that is no preset, another car's,
// or a path no settings line can hold.
struct SettingsPreset {
    std::string path;
    std::string failure;
    std::string failureTitle;
};
SettingsPreset presetForSettings(const EditorState& s, PresetFiles& files, const FilePath& path);
inline constexpr std::string_view kPathNotKept = "This file's path cannot be kept in the settings.";

}  // namespace morvaine
