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
// CR LF line ends (LF alone is read too). Reading never trusts the file: a line that is damaged, unknown or
// holds what no settings could (a key bound twice, a car that cannot be edited) is skipped and counted, and
// the rest is read; of a file beyond kSettingsMaxRead bytes only its last ones are read. A file that is
// there but cannot be read (another program holds it) is said to be so, never read as no settings.
//
// The file is written whole: under a lock that running copies share (settings.lock, never renamed), the
// file is read, the one change made to what it holds, and the result written beside it, flushed and moved
// over it; a copy never writes back what it read earlier, so what another copy changed in between is kept.
// Each line the reader takes sets one setting (a key of an action, a slot's preset for a car, the kept
// setup for a car, the window's place, the sound), and a change touches only the lines of the settings it
// changed: a changed setting's line is replaced in its place by the line the writer writes, a setting now
// unset (an unbound key, an empty path, no place, sound off) loses its line, and a setting that had no line
// gets one at the end (a missing file starts with the first line). Every other line stays as it stood, byte
// for byte with its own line end: a setting left as it was, even in a spelling the writer would not use; a
// line another version wrote (a new keyword, "slot 10"), a note, a damaged line. One exception keeps a
// change from reading back as something else: a line skipped only because an earlier line already held its
// setting or its key (a second "key 1 ..." line, another action's line for the same key) is removed with
// the change that would make it readable, such as the removal or the new key of that earlier line. So the
// file after a change always reads as exactly the settings the change left. A change to a file beyond
// kSettingsMaxRead bytes, or one that would make it so, writes nothing: it would lose the file's beginning.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/file_path.h"
#include "files/files_under_lock.h"
#include "keys/hotkey.h"

namespace morvaine {

inline constexpr std::string_view kSettingsFileName = "settings.txt";
inline constexpr std::string_view kSettingsLockName = "settings.lock";
inline constexpr std::string_view kSettingsFirstLine = "Morvaine settings";
inline constexpr std::size_t kSettingsMaxRead = 256 * 1024;
inline constexpr std::size_t kSettingsMaxLineLength = 4096;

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

// What a line may hold: a file path that is showable text and fits a line (a key: isHotkey).
bool isSettingsPath(std::string_view path);

struct SettingsReading {
    Settings settings;
    std::size_t skipped = 0;   // lines that could not be read
    bool unreadable = false;   // the file is there but could not be read: `settings` says nothing of it
};
SettingsReading parseSettings(std::string_view text);
// The file's text. What no line could hold (an empty path, a key bound twice) is left out, so that the
// text reads back as exactly what it was written from.
std::string formatSettings(const Settings& settings);

// The text of a settings file after `change` made to the settings it holds, every line the change does not
// concern kept as it stood (the rules above); an empty text is a new file. Nothing when the result would be
// longer than kSettingsMaxRead bytes.
std::optional<std::string> changedSettingsText(std::string_view text, const std::function<void(Settings&)>& change);

// The settings as the file beside the program holds them now; no file reads as no settings, a file that
// cannot be read as `unreadable`.
SettingsReading loadSettings(FilesUnderLock& files, const FilePath& programFolder);
inline constexpr std::string_view kSettingsNotReadYet = "The settings could not be read yet.";
inline constexpr std::string_view kSettingsUnreadable =
    "The settings in settings.txt beside Morvaine could not be read; they stay as they were.";

// Busy: another copy holds the lock. Failed: the file could not be read or written. TooLarge: the file is
// larger than the program reads, or the change would make it so; nothing was written.
enum class SettingsSave { Saved, Busy, Failed, TooLarge };
inline constexpr std::string_view kSettingsBusy =
    "Another copy of Morvaine is changing its settings. Please try again in a moment.";
inline constexpr std::string_view kSettingsNotSaved = "The settings could not be saved in settings.txt beside Morvaine.";
inline constexpr std::string_view kSettingsTooLarge =
    "The settings could not be saved: settings.txt beside Morvaine is, or with this change would be, larger "
    "than the 256 KB that Morvaine reads of it.";

// `change` made to the settings the file holds now, under the lock, and written whole. `result` receives
// the settings as written (or, when they could not be written, as they were read).
// `identity` receives the file's identity as the change left it, when it was read.
SettingsSave changeSettings(FilesUnderLock& files, const FilePath& programFolder,
                            const std::function<void(Settings&)>& change, Settings* result = nullptr,
                            std::optional<FileIdentity>* identity = nullptr);

// The settings this copy works with, and their file. What the file held when it was last read or written:
// a read that fails leaves them as they were (and says so to the caller), a change is made to the file as
// it is now and leaves what was written (or, when nothing could be written, what was read). Another running
// copy may change the file at any time: `changedOnDisk` tells that it is no longer the file last read.
class SettingsStore {
public:
    // Without a file there are no settings to keep, and nothing is read or written.
    void attach(FilesUnderLock* files, FilePath programFolder);
    bool attached() const { return files_ != nullptr; }
    const Settings& settings() const { return settings_; }
    // The file has been read (or written) since it was attached: until then nothing is known of it.
    bool known() const { return known_; }

    // The file as it is now; false, with the settings as they were, when it is there but cannot be read.
    bool read();
    SettingsSave change(const std::function<void(Settings&)>& change);
    // The file is not the one last read or written here (another copy changed it, or it could not be asked).
    bool changedOnDisk() const;

private:
    FilesUnderLock* files_ = nullptr;
    FilePath folder_;
    Settings settings_;
    bool known_ = false;
    std::optional<FileIdentity> identity_;  // of the file last read or written
};

}  // namespace morvaine
