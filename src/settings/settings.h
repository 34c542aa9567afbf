// What the program keeps between runs: the hotkeys, each preset slot's file per car, the setup kept per
// car and the main window's place. One file beside the program, settings.txt, UTF-8 text:
//
//   Morvaine settings
//   key 1 6 112                   a hotkey: its action (the preset slots 1 to 9, "undo", "redo"), the
//   key undo 3 90                 modifiers as RegisterHotKey takes them (Alt 1, Ctrl 2, Shift 4, Win 8,
//                                 summed) and the virtual-key code
//   slot 1 XRG C:\LFS\Presets\xrg_race.mrv      a slot's preset for a car: the file's path to the line's end
//   keep XRG C:\LFS\Presets\xrg_race.mrv        the setup kept for a car
//   window -1200 80               the main window's left and top, in screen coordinates
//   sound on                      a sound with each notice (none without the line)
//
// CR LF line ends (LF alone is read too). The file is written whole: under a lock that running copies
// share (settings.lock, never renamed), the file is read, the one change made to what it holds, and the
// result written beside it, flushed and moved over it; a copy never writes back what it read earlier, so
// what another copy changed in between is kept. Reading never trusts the file: a line that is damaged,
// unknown or holds what no settings could (a key bound twice, a car that cannot be edited) is skipped and
// counted, and the rest is read; of a file beyond kSettingsMaxRead bytes only its last ones are read.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/file_path.h"
#include "history/history.h"

namespace morvaine {

inline constexpr std::string_view kSettingsFileName = "settings.txt";
inline constexpr std::string_view kSettingsLockName = "settings.lock";
inline constexpr std::string_view kSettingsFirstLine = "Morvaine settings";
inline constexpr std::size_t kSettingsMaxRead = 256 * 1024;
inline constexpr std::size_t kSettingsMaxLineLength = 4096;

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

struct WindowPlace {
    int left = 0;
    int top = 0;
    bool operator==(const WindowPlace&) const = default;
};

// The cars that settings are kept for: the editable ones, XFG, XRG and XRT.
inline constexpr int kSettingsCars = 3;
// A car code's place in the settings' tables (0 XFG, 1 XRG, 2 XRT); -1 for a car that cannot be edited.
int settingsCar(std::string_view carCode);
std::string_view settingsCarCode(int car);

struct Settings {
    std::array<Hotkey, kHotkeyActions> keys{};
    // By car (settingsCar): each slot's preset file, empty for none.
    std::array<std::array<std::string, kPresetSlots>, kSettingsCars> slots;
    // By car: the preset file kept for that car, empty for none.
    std::array<std::string, kSettingsCars> kept;
    std::optional<WindowPlace> window;
    bool sound = false;
    bool operator==(const Settings&) const = default;
};

// What a line may hold: a key with no other modifiers, a file path that is showable text and fits a line.
bool isHotkey(const Hotkey& key);
bool isSettingsPath(std::string_view path);

struct SettingsReading {
    Settings settings;
    std::size_t skipped = 0;  // lines that could not be read
};
SettingsReading parseSettings(std::string_view text);
// The file's text. What no line could hold (an empty path, a key bound twice) is left out, so that the
// text reads back as exactly what it was written from.
std::string formatSettings(const Settings& settings);

// The settings as the file beside the program holds them now; no file reads as no settings.
SettingsReading loadSettings(HistoryFiles& files, const FilePath& programFolder);

enum class SettingsSave { Saved, Busy, Failed };
inline constexpr std::string_view kSettingsBusy =
    "Another copy of Morvaine is changing its settings. Please try again in a moment.";
inline constexpr std::string_view kSettingsNotSaved = "The settings could not be saved in settings.txt beside Morvaine.";
// `change` made to the settings the file holds now, under the lock, and written whole. `result` receives
// the settings as written (or, when they could not be written, as they were read).
SettingsSave changeSettings(HistoryFiles& files, const FilePath& programFolder,
                            const std::function<void(Settings&)>& change, Settings* result = nullptr);

}  // namespace morvaine
