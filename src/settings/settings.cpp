#include "settings/settings.h"

#include <algorithm>
#include <charconv>
#include <initializer_list>
#include <utility>
#include <vector>

#include "base/showable_text.h"
#include "cardata/fields.h"

namespace morvaine {

namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr std::uint32_t kAllModifiers = kModAlt | kModControl | kModShift | kModWin;
// A window place beyond this many pixels from the origin lies on no screen there is.
constexpr int kMaxWindowCoordinate = 1'000'000;
bool isWindowCoordinate(int v) { return v >= -kMaxWindowCoordinate && v <= kMaxWindowCoordinate; }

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

// One line into the settings; false when it cannot be read (and then nothing of it is taken).
bool takeLine(std::string_view line, Settings& settings) {
    if (line.size() > kSettingsMaxLineLength || !isShowableText(line)) return false;
    const std::size_t blank = line.find(' ');
    const std::string_view word = line.substr(0, blank);
    const std::string_view rest = blank == std::string_view::npos ? std::string_view() : line.substr(blank + 1);
    if (word == "key") {
        const std::vector<std::string_view> parts = split(rest, 3);
        if (parts.size() != 3) return false;
        const std::optional<int> action = actionOf(parts[0]);
        const std::optional<std::uint32_t> modifiers = numberOf<std::uint32_t>(parts[1]);
        const std::optional<std::uint32_t> code = numberOf<std::uint32_t>(parts[2]);
        if (!action || !modifiers || !code) return false;
        const Hotkey key{*modifiers, *code};
        Hotkey& bound = settings.keys[static_cast<std::size_t>(*action)];
        if (!isHotkey(key) || bound.bound() || keyTaken(settings, key)) return false;
        bound = key;
        return true;
    }
    if (word == "slot") {
        const std::vector<std::string_view> parts = split(rest, 3);
        int slot = 0;
        if (parts.size() != 3 || !slotNumber(parts[0], slot) || !isSettingsPath(parts[2])) return false;
        const int car = settingsCar(parts[1]);
        if (car < 0) return false;
        std::string& file = settings.slots[static_cast<std::size_t>(car)][static_cast<std::size_t>(slot)];
        if (!file.empty()) return false;
        file = parts[2];
        return true;
    }
    if (word == "keep") {
        const std::vector<std::string_view> parts = split(rest, 2);
        if (parts.size() != 2 || !isSettingsPath(parts[1])) return false;
        const int car = settingsCar(parts[0]);
        if (car < 0 || !settings.kept[static_cast<std::size_t>(car)].empty()) return false;
        settings.kept[static_cast<std::size_t>(car)] = parts[1];
        return true;
    }
    if (word == "window") {
        const std::vector<std::string_view> parts = split(rest, 2);
        if (parts.size() != 2 || settings.window) return false;
        const std::optional<int> left = numberOf<int>(parts[0]);
        const std::optional<int> top = numberOf<int>(parts[1]);
        if (!left || !top || !isWindowCoordinate(*left) || !isWindowCoordinate(*top)) return false;
        settings.window = WindowPlace{*left, *top};
        return true;
    }
    if (word == "sound") {
        if (rest != "on" || settings.sound) return false;
        settings.sound = true;
        return true;
    }
    return false;
}

FilePath settingsFile(const FilePath& folder) { return inFolder(folder, kSettingsFileName); }

}  // namespace

bool isHotkey(const Hotkey& key) { return key.key >= 1 && key.key <= 254 && (key.modifiers & ~kAllModifiers) == 0; }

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
    SettingsReading reading;
    bool first = true;
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const bool isFirst = std::exchange(first, false);
        if (line.empty() || (isFirst && line == kSettingsFirstLine)) continue;
        if (!takeLine(line, reading.settings)) ++reading.skipped;
    }
    return reading;
}

std::string formatSettings(const Settings& settings) {
    std::string out;
    // One line of words; a line the reader would not take whole is left out.
    auto line = [&out](std::initializer_list<std::string_view> words) {
        std::size_t size = 0;
        for (std::string_view w : words) size += w.size() + 1;
        if (size > kSettingsMaxLineLength + 1) return;
        bool first = true;
        for (std::string_view w : words) {
            if (!std::exchange(first, false)) out += ' ';
            out += w;
        }
        out += kLineEnd;
    };
    line({kSettingsFirstLine});
    // A key is written for its first action only.
    std::array<Hotkey, kHotkeyActions> written{};
    for (int action = 0; action < kHotkeyActions; ++action) {
        const Hotkey& key = settings.keys[static_cast<std::size_t>(action)];
        if (!isHotkey(key) || std::find(written.begin(), written.end(), key) != written.end()) continue;
        written[static_cast<std::size_t>(action)] = key;
        line({"key", actionName(action), std::to_string(key.modifiers), std::to_string(key.key)});
    }
    for (int car = 0; car < kSettingsCars; ++car) {
        for (int slot = 0; slot < kPresetSlots; ++slot) {
            const std::string& file = settings.slots[static_cast<std::size_t>(car)][static_cast<std::size_t>(slot)];
            if (isSettingsPath(file)) line({"slot", std::to_string(slot + 1), settingsCarCode(car), file});
        }
    }
    for (int car = 0; car < kSettingsCars; ++car) {
        const std::string& file = settings.kept[static_cast<std::size_t>(car)];
        if (isSettingsPath(file)) line({"keep", settingsCarCode(car), file});
    }
    if (settings.window && isWindowCoordinate(settings.window->left) && isWindowCoordinate(settings.window->top))
        line({"window", std::to_string(settings.window->left), std::to_string(settings.window->top)});
    if (settings.sound) line({"sound", "on"});
    return out;
}

SettingsReading loadSettings(HistoryFiles& files, const FilePath& programFolder) {
    const FileText file = files.readTail(settingsFile(programFolder), kSettingsMaxRead);
    return file.read() ? parseSettings(file.text) : SettingsReading{};
}

SettingsSave changeSettings(HistoryFiles& files, const FilePath& programFolder,
                            const std::function<void(Settings&)>& change, Settings* result) {
    const HistoryFiles::Locking locking = files.lock(inFolder(programFolder, kSettingsLockName));
    if (!locking.held) return locking.busy ? SettingsSave::Busy : SettingsSave::Failed;
    const FilePath path = settingsFile(programFolder);
    const FileText file = files.readTail(path, kSettingsMaxRead);
    // A file that is there but cannot be read is not written over: what it holds would be lost.
    if (file.unreadable()) return SettingsSave::Failed;
    Settings settings = file.read() ? parseSettings(file.text).settings : Settings{};
    if (result) *result = settings;
    change(settings);
    const std::string written = formatSettings(settings);
    if (!files.replace(path, written)) return SettingsSave::Failed;
    if (result) *result = parseSettings(written).settings;
    return SettingsSave::Saved;
}

}  // namespace morvaine
