#include "settings/settings.h"

#include <algorithm>
#include <charconv>
#include <utility>
#include <vector>

#include "base/showable_text.h"
#include "cardata/fields.h"
#include "files/line_edits.h"

namespace morvaine {

namespace {

constexpr std::string_view kLineEnd = "\r\n";
// A window place beyond this many pixels from the origin lies on no screen there is.
constexpr int kMaxWindowCoordinate = 1'000'000;
bool isWindowCoordinate(int v) { return v >= -kMaxWindowCoordinate && v <= kMaxWindowCoordinate; }

// Each setting one line can hold, numbered in the order the writer writes them: the keys by action, the
// slots by car and then slot, the kept setups by car, the window's place, the sound.
constexpr int kKeySetting = 0;
constexpr int kSlotSetting = kKeySetting + kHotkeyActions;
constexpr int kKeptSetting = kSlotSetting + kSettingsCars * kPresetSlots;
constexpr int kWindowSetting = kKeptSetting + kSettingsCars;
constexpr int kSoundSetting = kWindowSetting + 1;
constexpr int kSettingCount = kSoundSetting + 1;
constexpr int kNoSetting = -1;

std::string actionName(int action) {
    if (action == kUndoAction) return "undo";
    if (action == kRedoAction) return "redo";
    return std::to_string(action + 1);
}

std::optional<int> actionOf(std::string_view name) {
    for (int action = 0; action < kHotkeyActions; ++action)
        if (name == actionName(action)) return action;
    return std::nullopt;
}

// A whole decimal number: an optional minus, then digits only.
template <class Int>
std::optional<Int> numberOf(std::string_view text) {
    Int value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty() || text[0] == '+') return std::nullopt;
    return value;
}

// The line's words split at single blanks; the last one takes the rest of the line when `words` are asked.
std::vector<std::string_view> split(std::string_view line, std::size_t words) {
    std::vector<std::string_view> out;
    while (out.size() + 1 < words) {
        const std::size_t blank = line.find(' ');
        if (blank == std::string_view::npos) break;
        out.push_back(line.substr(0, blank));
        line.remove_prefix(blank + 1);
    }
    out.push_back(line);
    return out;
}

bool slotNumber(std::string_view text, int& slot) {
    const std::optional<int> n = numberOf<int>(text);
    if (!n || *n < 1 || *n > kPresetSlots) return false;
    slot = *n - 1;
    return true;
}

bool keyTaken(const Settings& settings, const Hotkey& key) {
    for (const Hotkey& other : settings.keys)
        if (other == key) return true;
    return false;
}

// What one line says, whatever the lines before it hold.
struct LineSetting {
    int setting = kNoSetting;
    Hotkey key;
    std::string_view path;
    WindowPlace place;
};

// Nothing when the line is damaged, unknown or holds what no setting could.
std::optional<LineSetting> lineSetting(std::string_view line) {
    if (line.size() > kSettingsMaxLineLength || !isShowableText(line)) return std::nullopt;
    const std::size_t blank = line.find(' ');
    const std::string_view word = line.substr(0, blank);
    const std::string_view rest = blank == std::string_view::npos ? std::string_view() : line.substr(blank + 1);
    LineSetting said;
    if (word == "key") {
        const std::vector<std::string_view> parts = split(rest, 3);
        if (parts.size() != 3) return std::nullopt;
        const std::optional<int> action = actionOf(parts[0]);
        const std::optional<std::uint32_t> modifiers = numberOf<std::uint32_t>(parts[1]);
        const std::optional<std::uint32_t> code = numberOf<std::uint32_t>(parts[2]);
        if (!action || !modifiers || !code) return std::nullopt;
        said.key = Hotkey{*modifiers, *code};
        if (!isHotkey(said.key)) return std::nullopt;
        said.setting = kKeySetting + *action;
        return said;
    }
    if (word == "slot") {
        const std::vector<std::string_view> parts = split(rest, 3);
        int slot = 0;
        if (parts.size() != 3 || !slotNumber(parts[0], slot) || !isSettingsPath(parts[2])) return std::nullopt;
        const int car = settingsCar(parts[1]);
        if (car < 0) return std::nullopt;
        said.setting = kSlotSetting + car * kPresetSlots + slot;
        said.path = parts[2];
        return said;
    }
    if (word == "keep") {
        const std::vector<std::string_view> parts = split(rest, 2);
        if (parts.size() != 2 || !isSettingsPath(parts[1])) return std::nullopt;
        const int car = settingsCar(parts[0]);
        if (car < 0) return std::nullopt;
        said.setting = kKeptSetting + car;
        said.path = parts[1];
        return said;
    }
    if (word == "window") {
        const std::vector<std::string_view> parts = split(rest, 2);
        if (parts.size() != 2) return std::nullopt;
        const std::optional<int> left = numberOf<int>(parts[0]);
        const std::optional<int> top = numberOf<int>(parts[1]);
        if (!left || !top || !isWindowCoordinate(*left) || !isWindowCoordinate(*top)) return std::nullopt;
        said.setting = kWindowSetting;
        said.place = WindowPlace{*left, *top};
        return said;
    }
    if (word == "sound") {
        if (rest != "on") return std::nullopt;
        said.setting = kSoundSetting;
        return said;
    }
    return std::nullopt;
}

// A slot setting's file, in a Settings or a const one.
template <class Of>
auto& slotFile(Of& settings, int setting) {
    const int n = setting - kSlotSetting;
    return settings.slots[static_cast<std::size_t>(n / kPresetSlots)][static_cast<std::size_t>(n % kPresetSlots)];
}

bool isSet(const Settings& settings, int setting) {
    if (setting < kSlotSetting) return settings.keys[static_cast<std::size_t>(setting - kKeySetting)].bound();
    if (setting < kKeptSetting) return !slotFile(settings, setting).empty();
    if (setting < kWindowSetting) return !settings.kept[static_cast<std::size_t>(setting - kKeptSetting)].empty();
    if (setting == kWindowSetting) return settings.window.has_value();
    return settings.sound;
}

// The reader takes a line only for a setting no earlier line set, and a key no other action has.
bool takes(const Settings& settings, const LineSetting& said) {
    if (isSet(settings, said.setting)) return false;
    return said.setting >= kSlotSetting || !keyTaken(settings, said.key);
}

void put(Settings& settings, const LineSetting& said) {
    const int setting = said.setting;
    if (setting < kSlotSetting) settings.keys[static_cast<std::size_t>(setting - kKeySetting)] = said.key;
    else if (setting < kKeptSetting) slotFile(settings, setting) = said.path;
    else if (setting < kWindowSetting) settings.kept[static_cast<std::size_t>(setting - kKeptSetting)] = said.path;
    else if (setting == kWindowSetting) settings.window = said.place;
    else settings.sound = true;
}

// The line the writer writes for one setting; nothing when it is unset or no line could hold it.
std::optional<std::string> settingLine(const Settings& settings, int setting) {
    std::string line;
    if (setting < kSlotSetting) {
        const int action = setting - kKeySetting;
        const Hotkey& key = settings.keys[static_cast<std::size_t>(action)];
        if (!isHotkey(key)) return std::nullopt;
        line = "key " + actionName(action) + ' ' + std::to_string(key.modifiers) + ' ' + std::to_string(key.key);
    } else if (setting < kKeptSetting) {
        const int n = setting - kSlotSetting;
        const std::string& file = slotFile(settings, setting);
        if (!isSettingsPath(file)) return std::nullopt;
        line = "slot " + std::to_string(n % kPresetSlots + 1) + ' ' + std::string(settingsCarCode(n / kPresetSlots)) +
               ' ' + file;
    } else if (setting < kWindowSetting) {
        const int car = setting - kKeptSetting;
        const std::string& file = settings.kept[static_cast<std::size_t>(car)];
        if (!isSettingsPath(file)) return std::nullopt;
        line = "keep " + std::string(settingsCarCode(car)) + ' ' + file;
    } else if (setting == kWindowSetting) {
        if (!settings.window || !isWindowCoordinate(settings.window->left) || !isWindowCoordinate(settings.window->top))
            return std::nullopt;
        line = "window " + std::to_string(settings.window->left) + ' ' + std::to_string(settings.window->top);
    } else {
        if (!settings.sound) return std::nullopt;
        line = "sound on";
    }
    // A line the reader would not take whole is left out.
    if (line.size() > kSettingsMaxLineLength) return std::nullopt;
    return line;
}

// The settings of a file's lines, and for each line the setting it set (kNoSetting for one the reader
// skipped or passed over).
struct LinesReading {
    Settings settings;
    std::size_t skipped = 0;
    std::vector<int> settingOf;
};

LinesReading readLines(const std::vector<TextLine>& lines) {
    LinesReading reading;
    reading.settingOf.assign(lines.size(), kNoSetting);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string_view line = lines[i].text;
        if (line.empty() || (i == 0 && line == kSettingsFirstLine)) continue;
        const std::optional<LineSetting> said = lineSetting(line);
        if (!said || !takes(reading.settings, *said)) {
            ++reading.skipped;
            continue;
        }
        put(reading.settings, *said);
        reading.settingOf[i] = said->setting;
    }
    return reading;
}

FilePath settingsFile(const FilePath& folder) { return inFolder(folder, kSettingsFileName); }

// One byte more than is read: a file that fills it is larger than the reader takes.
FileText readSettingsFile(FilesUnderLock& files, const FilePath& programFolder) {
    return files.readTail(settingsFile(programFolder), kSettingsMaxRead + 1);
}
bool beyondRead(const FileText& file) { return file.text.size() > kSettingsMaxRead; }
std::string_view readPart(const FileText& file) {
    const std::string_view text = file.text;
    return beyondRead(file) ? text.substr(text.size() - kSettingsMaxRead) : text;
}

}  // namespace

int settingsCar(std::string_view carCode) { return carOfCode(carCode) - 1; }

std::string_view settingsCarCode(int car) {
    static constexpr std::string_view kCodes[kSettingsCars] = {"XFG", "XRG", "XRT"};
    return car >= 0 && car < kSettingsCars ? kCodes[car] : std::string_view();
}

bool isSettingsPath(std::string_view path) {
    // The longest line: "slot 9 XRG " before the path.
    return !path.empty() && path.size() <= kSettingsMaxLineLength - 11 && isShowableText(path);
}

SettingsReading parseSettings(std::string_view text) {
    LinesReading lines = readLines(splitLines(text));
    SettingsReading reading;
    reading.settings = std::move(lines.settings);
    reading.skipped = lines.skipped;
    return reading;
}

std::string formatSettings(const Settings& settings) {
    std::string out(kSettingsFirstLine);
    out += kLineEnd;
    for (int setting = 0; setting < kSettingCount; ++setting) {
        // A key is written for its first action only.
        if (setting < kSlotSetting) {
            const auto action = settings.keys.begin() + (setting - kKeySetting);
            if (std::find(settings.keys.begin(), action, *action) != action) continue;
        }
        if (const std::optional<std::string> line = settingLine(settings, setting)) {
            out += *line;
            out += kLineEnd;
        }
    }
    return out;
}

std::optional<std::string> changedSettingsText(std::string_view text, const std::function<void(Settings&)>& change) {
    const std::string newFile = std::string(kSettingsFirstLine) + std::string(kLineEnd);
    if (text.empty()) text = newFile;
    const std::vector<TextLine> lines = splitLines(text);
    const LinesReading before = readLines(lines);
    Settings after = before.settings;
    change(after);
    // What the change leaves, as a file would hold it: a key given to two actions stays with the first.
    const Settings target = parseSettings(formatSettings(after)).settings;

    std::array<std::optional<std::size_t>, kSettingCount> lineOf{};
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (before.settingOf[i] != kNoSetting) lineOf[static_cast<std::size_t>(before.settingOf[i])] = i;
    std::vector<LineEdit> edits;
    std::vector<std::string> appended;
    std::vector<std::optional<std::size_t>> editOf(lines.size());
    for (int setting = 0; setting < kSettingCount; ++setting) {
        std::optional<std::string> now = settingLine(target, setting);
        if (settingLine(before.settings, setting) == now) continue;
        if (const std::optional<std::size_t> line = lineOf[static_cast<std::size_t>(setting)]) {
            editOf[*line] = edits.size();
            edits.push_back({*line, std::move(now)});
        } else if (now) {
            appended.push_back(std::move(*now));
        }
    }

    // The new text read as the reader will read it, line by line. A line skipped because an earlier line
    // held its setting or its key may be taken once that line changed; it goes with the change, so that the
    // file reads as the change left the settings and not as an older duplicate says.
    Settings reading;
    std::vector<LineEdit> dropped;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string_view line = lines[i].text;
        if (editOf[i]) {
            const std::optional<std::string>& replacement = edits[*editOf[i]].text;
            if (!replacement) continue;
            line = *replacement;
        } else if (before.settingOf[i] == kNoSetting) {
            const std::optional<LineSetting> said = lineSetting(line);
            if (said && takes(reading, *said)) dropped.push_back({i, std::nullopt});
            continue;
        }
        if (const std::optional<LineSetting> said = lineSetting(line)) put(reading, *said);
    }

    edits.insert(edits.end(), dropped.begin(), dropped.end());
    std::string written = editLines(text, edits, appended, kLineEnd);
    // A file the reader would read only the end of could not be changed again.
    if (written.size() > kSettingsMaxRead) return std::nullopt;
    return written;
}

SettingsReading loadSettings(FilesUnderLock& files, const FilePath& programFolder) {
    const FileText file = readSettingsFile(files, programFolder);
    if (file.unreadable()) {
        SettingsReading reading;
        reading.unreadable = true;
        return reading;
    }
    return file.read() ? parseSettings(readPart(file)) : SettingsReading{};
}

SettingsSave changeSettings(FilesUnderLock& files, const FilePath& programFolder,
                            const std::function<void(Settings&)>& change, Settings* result,
                            std::optional<FileIdentity>* identity) {
    const Rewritten rewritten =
        rewriteUnderLock(files, settingsFile(programFolder), inFolder(programFolder, kSettingsLockName), kSettingsMaxRead,
                         [&change](std::string_view text) { return changedSettingsText(text, change); });
    // The settings as written; or, when nothing was written, as the file holds them, if it could be read.
    if (result && (rewritten.outcome == Rewrite::Written || rewritten.read))
        *result = parseSettings(rewritten.outcome == Rewrite::Written ? rewritten.after : rewritten.before).settings;
    if (identity && rewritten.read) *identity = rewritten.identity;
    switch (rewritten.outcome) {
        case Rewrite::Written: return SettingsSave::Saved;
        case Rewrite::Busy: return SettingsSave::Busy;
        case Rewrite::TooLarge: return SettingsSave::TooLarge;
        case Rewrite::Failed: break;
    }
    return SettingsSave::Failed;
}

void SettingsStore::attach(FilesUnderLock* files, FilePath programFolder) {
    files_ = files;
    folder_ = std::move(programFolder);
    known_ = false;
}

bool SettingsStore::read() {
    if (!files_) return false;
    // The file's identity first: a change another copy makes while this reads leaves another one, which the
    // next look tells.
    const std::optional<FileIdentity> identity = files_->identify(settingsFile(folder_));
    SettingsReading reading = loadSettings(*files_, folder_);
    if (reading.unreadable) return false;
    settings_ = std::move(reading.settings);
    identity_ = identity;
    known_ = true;
    return true;
}

SettingsSave SettingsStore::change(const std::function<void(Settings&)>& change) {
    if (!files_) return SettingsSave::Failed;
    const SettingsSave saved = changeSettings(*files_, folder_, change, &settings_, &identity_);
    if (saved == SettingsSave::Saved) known_ = true;
    return saved;
}

bool SettingsStore::changedOnDisk() const {
    return files_ && files_->identify(settingsFile(folder_)) != identity_;
}

}  // namespace morvaine
