// Arbitrary bytes as a settings file, read as the program reads it at start and before each change, and
// changed as the program changes it.
//
// Beyond "no crash" and bounded time: what is read is written as lines that read back as exactly the same
// settings with nothing skipped (what the writer writes, the reader reads), and writing that again gives
// the same text; every key read is one RegisterHotKey could take, and no key is bound twice.
//
// Then one change, chosen by the input's last four bytes (each kind of setting set, changed and cleared, a
// key taken from another action or given to two, paths no line can hold, everything at once), is made to
// the file as a whole: the result reads back as the settings the change left, as a file holds them; every
// line that names no setting the change changed (nor, for a key line, a key it changed) is still there,
// byte for byte with its line end and in the same order; every other line of the result is one the writer
// writes for those settings or an old one still there; a change that changes nothing leaves the file as it
// was.
#include <array>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <set>
#include <utility>
#include <string>
#include <string_view>
#include <vector>

#include "settings/settings.h"

namespace {

using morvaine::Hotkey;
using morvaine::Settings;

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "settings oracle failed: %s\n", what);
    std::abort();
}

constexpr std::array<std::string_view, morvaine::kHotkeyActions> kActionNames = {
    "1", "2", "3", "4", "5", "6", "7", "8", "9", "undo", "redo"};
constexpr std::array<std::string_view, morvaine::kSettingsCars> kCarCodes = {"XFG", "XRG", "XRT"};

struct Line {
    std::string_view text;  // without its line end
    std::string_view end;
};

// At each LF; a CR right before it, or alone at the very end, belongs to the line end.
std::vector<Line> linesOf(std::string_view text) {
    std::vector<Line> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t stop = text.find('\n', start);
        const std::size_t next = stop == std::string_view::npos ? text.size() : stop + 1;
        if (stop == std::string_view::npos) stop = text.size();
        if (stop > start && text[stop - 1] == '\r') --stop;
        lines.push_back({text.substr(start, stop - start), text.substr(stop, next - stop)});
        start = next;
    }
    return lines;
}

std::vector<std::string_view> wordsOf(std::string_view line) {
    std::vector<std::string_view> words;
    for (;;) {
        const std::size_t blank = line.find(' ');
        words.push_back(line.substr(0, blank));
        if (blank == std::string_view::npos) return words;
        line.remove_prefix(blank + 1);
    }
}

template <class Int>
std::optional<Int> numberOf(std::string_view text) {
    Int value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || text[0] == '+' || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// What differs between the settings before and after the change.
struct Changed {
    std::array<bool, morvaine::kHotkeyActions> actions{};
    std::vector<Hotkey> keys;  // the changed actions' keys, before and after
    std::array<std::array<bool, morvaine::kPresetSlots>, morvaine::kSettingsCars> slots{};
    std::array<bool, morvaine::kSettingsCars> kept{};
    bool window = false;
    bool sound = false;
    bool any = false;
};

Changed changedBetween(const Settings& before, const Settings& after) {
    Changed c;
    for (std::size_t a = 0; a < before.keys.size(); ++a) {
        if (before.keys[a] == after.keys[a]) continue;
        c.actions[a] = c.any = true;
        c.keys.push_back(before.keys[a]);
        c.keys.push_back(after.keys[a]);
    }
    for (std::size_t car = 0; car < kCarCodes.size(); ++car) {
        for (std::size_t slot = 0; slot < c.slots[car].size(); ++slot)
            if (before.slots[car][slot] != after.slots[car][slot]) c.slots[car][slot] = c.any = true;
        if (before.kept[car] != after.kept[car]) c.kept[car] = c.any = true;
    }
    if (before.window != after.window) c.window = c.any = true;
    if (before.sound != after.sound) c.sound = c.any = true;
    return c;
}

std::optional<std::size_t> carOf(std::string_view code) {
    for (std::size_t car = 0; car < kCarCodes.size(); ++car)
        if (code == kCarCodes[car]) return car;
    return std::nullopt;
}

// Whether a line names a setting the change changed, by its first words alone.
bool concerns(std::string_view line, const Changed& c) {
    const std::vector<std::string_view> w = wordsOf(line);
    if (w[0] == "key") {
        for (std::size_t a = 0; a < kActionNames.size(); ++a)
            if (c.actions[a] && w.size() > 1 && w[1] == kActionNames[a]) return true;
        if (w.size() != 4) return false;
        const auto modifiers = numberOf<std::uint32_t>(w[2]);
        const auto code = numberOf<std::uint32_t>(w[3]);
        if (!modifiers || !code) return false;
        for (const Hotkey& key : c.keys)
            if (key == Hotkey{*modifiers, *code}) return true;
        return false;
    }
    if (w[0] == "slot" && w.size() > 2) {
        const auto slot = numberOf<int>(w[1]);
        const auto car = carOf(w[2]);
        return slot && car && *slot >= 1 && *slot <= morvaine::kPresetSlots &&
               c.slots[*car][static_cast<std::size_t>(*slot - 1)];
    }
    if (w[0] == "keep" && w.size() > 1) {
        const auto car = carOf(w[1]);
        return car && c.kept[*car];
    }
    if (w[0] == "window") return c.window;
    if (w[0] == "sound") return c.sound;
    return false;
}

// The change the bytes choose.
std::function<void(Settings&)> changeOf(std::uint8_t kind, std::uint8_t which, std::uint8_t v1, std::uint8_t v2) {
    const std::size_t action = which % morvaine::kHotkeyActions;
    const std::size_t other = v1 % morvaine::kHotkeyActions;
    const std::size_t car = which % morvaine::kSettingsCars;
    const std::size_t slot = (which / morvaine::kSettingsCars) % morvaine::kPresetSlots;
    const std::string path = "C:\\P\\" + std::to_string(v1) + ".mrv";
    switch (kind % 16) {
    case 0: return [](Settings&) {};
    case 1: return [=](Settings& s) { s.keys[action] = Hotkey{v2 & 0x1Fu, v1}; };  // any, a second action's too
    case 2:
        return [=](Settings& s) {  // taken from another action
            const Hotkey key = s.keys[other];
            s.keys[other] = {};
            s.keys[action] = key;
        };
    case 3: return [=](Settings& s) { s.keys[action] = {}; };
    case 4: return [=](Settings& s) { s.keys[action].modifiers ^= 1u + v1 % 8u; };
    case 5: return [=](Settings& s) { s.slots[car][slot] = path; };
    case 6: return [=](Settings& s) { s.slots[car][slot].clear(); };
    case 7:  // paths no line can hold
        return [=](Settings& s) { s.slots[car][slot] = v1 % 2 ? std::string("a\nb") : std::string(4090, 'p'); };
    case 8: return [=](Settings& s) { s.kept[car] = path; };
    case 9: return [=](Settings& s) { s.kept[car].clear(); };
    case 10:
        return [=](Settings& s) { s.window = morvaine::WindowPlace{v1 - 128, (v2 - 128) * 8000}; };
    case 11: return [](Settings& s) { s.window.reset(); };
    case 12: return [](Settings& s) { s.sound = true; };
    case 13: return [](Settings& s) { s.sound = false; };
    case 14: return [](Settings& s) { s = Settings{}; };
    default:
        return [=](Settings& s) {
            s.window = morvaine::WindowPlace{v1, v2};
            s.keys[action] = {};
            s.slots[car][slot] = path;
            s.sound = !s.sound;
        };
    }
}

void checkReading(std::string_view text) {
    const morvaine::SettingsReading reading = morvaine::parseSettings(text);
    const Settings& settings = reading.settings;
    for (std::size_t a = 0; a < settings.keys.size(); ++a) {
        if (!settings.keys[a].bound()) continue;
        if (!morvaine::isHotkey(settings.keys[a])) fail("a key RegisterHotKey cannot take");
        for (std::size_t b = a + 1; b < settings.keys.size(); ++b)
            if (settings.keys[a] == settings.keys[b]) fail("one key bound to two actions");
    }
    const std::string written = morvaine::formatSettings(settings);
    const morvaine::SettingsReading back = morvaine::parseSettings(written);
    if (back.skipped != 0) fail("the writer wrote a line the reader skips");
    if (!(back.settings == settings)) fail("what was read does not read back");
    if (morvaine::formatSettings(back.settings) != written) fail("writing again gives another text");
}

void checkChange(std::string_view text, const std::function<void(Settings&)>& change) {
    const Settings before = morvaine::parseSettings(text).settings;
    Settings after = before;
    change(after);
    const std::string format = morvaine::formatSettings(after);
    const Settings target = morvaine::parseSettings(format).settings;

    const std::optional<std::string> result = morvaine::changedSettingsText(text, change);
    const std::string newFile = std::string(morvaine::kSettingsFirstLine) + "\r\n";
    const std::string_view old = text.empty() ? std::string_view(newFile) : text;
    if (!result) {
        // Only a result beyond what is read is refused; it can grow by no more than the writer's lines.
        if (old.size() + format.size() + 2 <= morvaine::kSettingsMaxRead) fail("a change refused for no reason");
        return;
    }
    if (result->size() > morvaine::kSettingsMaxRead) fail("a result beyond what is read");
    if (!(morvaine::parseSettings(*result).settings == target)) fail("the change does not read back as made");

    const Changed changed = changedBetween(before, target);
    // A line of the result that names what the change changed is one the writer writes, or one of the old
    // file's that still reads as it did (a duplicate that stays skipped).
    std::vector<Line> kept;
    std::set<std::pair<std::string_view, std::string_view>> allowed;
    for (const Line& line : linesOf(old)) {
        if (!concerns(line.text, changed)) {
            kept.push_back(line);
            continue;
        }
        allowed.insert({line.text, line.end});
        if (line.end.empty() || line.end == "\r") allowed.insert({line.text, "\r\n"});  // the last, completed
    }
    for (const Line& line : linesOf(format)) allowed.insert({line.text, line.end});
    std::size_t k = 0;
    for (const Line& line : linesOf(*result)) {
        if (concerns(line.text, changed)) {
            if (!allowed.count({line.text, line.end})) fail("a line the writer would not write");
            continue;
        }
        if (k == kept.size() || line.text != kept[k].text) fail("a line not concerned went or moved");
        // Only the old last line's missing line end may be completed, when something follows it.
        const std::string_view end = kept[k].end;
        const bool completed = (end.empty() || end == "\r") && line.end == "\r\n" &&
                               kept[k].text.data() + kept[k].text.size() + end.size() == old.data() + old.size();
        if (line.end != end && !completed) fail("a line not concerned lost its line end");
        ++k;
    }
    if (k != kept.size()) fail("a line not concerned went");
    if (!changed.any && !text.empty() && *result != text) fail("a change that left the settings changed the file");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > morvaine::kSettingsMaxRead) return 0;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    checkReading(text);
    auto last = [&](std::size_t back) { return size > back ? data[size - 1 - back] : std::uint8_t{0}; };
    checkChange(text, changeOf(last(0), last(1), last(2), last(3)));
    return 0;
}
