/*
 * Turns history entries into text blocks and back, keeps them in one file per car, and puts a
 * chosen entry's values back into the game. Recording appends the formatted block, then reads the
 * file's tail again through the same parser to see whether it has outgrown its bound. The parser
 * cuts the text at start lines and hands each block to a strict line-by-line check, so formatter
 * and check must agree on keys and order. Restoring does its own checks of car and game before it
 * hands the values to the preset loading path.
 */
#include "presets/history.h"

#include <algorithm>
#include <charconv>
#include <ctime>

#include "base/numbers.h"
#include "cardata/field_names.h"
#include "cardata/transfer.h"
#include "game/car_catalogue.h"
#include "presets/disk_operations.h"

namespace morvaine {

namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kTimeKey = "time ";
constexpr std::string_view kCommandKey = "command ";
constexpr std::string_view kCarKey = "car ";
constexpr std::string_view kValueKey = "value ";
constexpr std::string_view kChangeKey = "change ";
constexpr std::string_view kEnd = "end";
// The blanks on both sides belong to the separator, which makes it five bytes long; the formatter
// and the check both use this one constant.
constexpr std::string_view kArrow = " \xE2\x86\x92 ";  // U+2192
constexpr std::size_t kMaxTimeLength = 64;

// These must match in full, while loads and saves are known by their prefix. A command name
// missing here makes its entries count as skipped when the file is read back.
constexpr std::string_view kFixedCommands[] = {
    "Apply", "Default Selected Car", "Default All Cars", "Undo", "Redo", "Restore",
};

// 1 XFG, 2 XRG, 3 XRT; 0 for any other code.
std::int16_t carOfCode(std::string_view code) {
    for (std::int16_t car : {kCarXFG, kCarXRG, kCarXRT})
        if (kCatalogue[static_cast<std::size_t>(car)].code == code) return car;
    return 0;
}

// UTF-8 without control characters: what a window can show as it is.
bool isShowableText(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            if (c < 0x20 || c == 0x7F) return false;
            ++i;
            continue;
        }
        // The lead byte gives the length and the first bits of the code, each following byte adds
        // six more. E2 86 92 starts as 2, becomes 0x86 and ends as 0x2192, the arrow.
        std::size_t length;
        std::uint32_t code;
        if ((c & 0xE0) == 0xC0) length = 2, code = c & 0x1F;
        else if ((c & 0xF0) == 0xE0) length = 3, code = c & 0x0F;
        else if ((c & 0xF8) == 0xF0) length = 4, code = c & 0x07;
        else return false;
        // Checked before the following bytes are read, so a character cut off at the end of the
        // text is refused, not read past.
        if (i + length > text.size()) return false;
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            code = (code << 6) | (next & 0x3F);
        }
        // The smallest code that needs this length. C0 80 decodes to 0, below 0x80, and is refused
        // as an overlong form; surrogates and codes past 0x10FFFF are refused as well.
        const std::uint32_t least = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
        if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
        i += length;
    }
    return true;
}

// A raw value as a preset stores it: a number with either separator, or the spelling of a NaN or an
// infinity.
bool isRawValueText(std::string_view text) {
    if (text == "NaN" || text == "Inf" || text == "-Inf") return true;
    return parseNumber(text, NumberFormat{'.'}) || parseNumber(text, NumberFormat{','});
}

// "<index> <rest>": the index in plain decimal, then one blank.
std::optional<std::pair<int, std::string_view>> indexed(std::string_view text) {
    int index = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), index);
    // An empty text already fails on the error, before front() is called on it. The minus sign and
    // leading zeros are ruled out separately because from_chars accepts them: "4 Boost" gives 4,
    // "04 Boost" and "-1 Boost" give nothing.
    if (error != std::errc() || end == text.data() || end == text.data() + text.size() || *end != ' ' ||
        text.front() == '-' || (text.front() == '0' && end - text.data() > 1))
        return std::nullopt;
    return std::pair{index, text.substr(static_cast<std::size_t>(end - text.data()) + 1)};
}

std::optional<std::string_view> keyed(std::string_view line, std::string_view key) {
    if (line.substr(0, key.size()) != key) return std::nullopt;
    return line.substr(key.size());
}

// One entry's lines from its start line on, trailing empty lines dropped; nothing when they are not
// exactly an entry.
std::optional<HistoryEntry> entryOf(const std::vector<std::string_view>& lines) {
    // The empty line that opens the following entry falls into this block, which is why trailing
    // empty lines are no damage.
    std::size_t n = lines.size();
    while (n > 0 && lines[n - 1].empty()) --n;
    std::size_t at = 1;  // past the start line
    // Each call uses up a line, even one that then turns out to have the wrong key; that is
    // harmless, as the first mismatch gives up the whole entry.
    auto next = [&]() -> std::optional<std::string_view> {
        if (at >= n) return std::nullopt;
        return lines[at++];
    };
    auto nextKeyed = [&](std::string_view key) -> std::optional<std::string_view> {
        const std::optional<std::string_view> line = next();
        return line ? keyed(*line, key) : std::nullopt;
    };

    HistoryEntry entry;
    const auto time = nextKeyed(kTimeKey);
    if (!time || time->empty() || time->size() > kMaxTimeLength || !isShowableText(*time)) return std::nullopt;
    entry.time = std::string(*time);
    const auto command = nextKeyed(kCommandKey);
    if (!command || !isHistoryCommand(*command)) return std::nullopt;
    entry.command = std::string(*command);
    const auto code = nextKeyed(kCarKey);
    if (!code) return std::nullopt;
    const std::int16_t car = carOfCode(*code);
    if (car == 0) return std::nullopt;
    entry.carCode = std::string(*code);

    // The car line has to come before the values, since it decides how many are expected and which
    // field numbers a change may name.
    const int count = fieldCountOf(car);
    for (int i = 0; i < count; ++i) {
        const auto value = nextKeyed(kValueKey);
        const auto field = value ? indexed(*value) : std::nullopt;
        // The index must equal the position, so a missing, doubled or swapped value line fails the
        // entry and does not shift the later values.
        if (!field || field->first != i || !isRawValueText(field->second)) return std::nullopt;
        entry.values.emplace_back(field->second);
    }
    for (;;) {
        const auto line = next();
        if (!line) return std::nullopt;  // cut short before its end
        if (*line == kEnd) break;
        const auto change = keyed(*line, kChangeKey);
        const auto field = change ? indexed(*change) : std::nullopt;
        // Field numbers must rise strictly, which also excludes a field listed twice. An entry
        // without changes is fine: "end" may follow the values directly.
        if (!field || field->first >= count || (!entry.changes.empty() && field->first <= entry.changes.back().field))
            return std::nullopt;
        // "<name>: <before> → <after>"; the name is the table's, whatever the line says.
        const std::size_t colon = field->second.find(": ");
        if (colon == std::string_view::npos) return std::nullopt;
        // For "Boost: 1.25 → 1.75" this leaves "1.25 → 1.75"; the arrow is found at 4, so the
        // second value starts at byte 9.
        const std::string_view shown = field->second.substr(colon + 2);
        const std::size_t arrow = shown.find(kArrow);
        if (arrow == std::string_view::npos) return std::nullopt;
        const std::string_view before = shown.substr(0, arrow);
        const std::string_view after = shown.substr(arrow + kArrow.size());
        if (!isShowableText(before) || !isShowableText(after)) return std::nullopt;
        entry.changes.push_back({field->first, std::string(before), std::string(after)});
    }
    if (at != n) return std::nullopt;  // more after its end
    return entry;
}

std::string historyFailureMessage(const FilePath& folder) {
    return "The history could not be saved: " + pathText(folder) + " cannot be written.";
}

}  // namespace

bool isHistoryCommand(std::string_view command) {
    if (!isShowableText(command) || command.size() > kHistoryMaxLineLength) return false;
    if (std::find(std::begin(kFixedCommands), std::end(kFixedCommands), command) != std::end(kFixedCommands)) return true;
    // The prefix alone is not enough: "Load " with no name after it is refused.
    for (std::string_view prefix : {std::string_view("Load "), std::string_view("Save ")})
        if (command.size() > prefix.size() && command.substr(0, prefix.size()) == prefix) return true;
    return false;
}

// Writes the lines in the order entryOf expects them, so a change to one needs the same change to
// the other. The car's number is looked up only for the display names.
std::string formatHistoryEntry(const HistoryEntry& entry) {
    const std::int16_t car = carOfCode(entry.carCode);
    std::string out;
    auto line = [&out](std::string_view a, std::string_view b = {}) {
        out.append(a);
        out.append(b);
        out.append(kLineEnd);
    };
    line("");
    line(kHistoryEntryStart);
    line(kTimeKey, entry.time);
    line(kCommandKey, entry.command);
    line(kCarKey, entry.carCode);
    for (std::size_t i = 0; i < entry.values.size(); ++i)
        line(kValueKey, std::to_string(i) + " " + entry.values[i]);
    for (const FieldChange& change : entry.changes) {
        line(kChangeKey, std::to_string(change.field) + " " + std::string(fieldDisplayName(change.field, car)) + ": " +
                             change.before + std::string(kArrow) + change.after);
    }
    line(kEnd);
    return out;
}

HistoryReading parseHistory(std::string_view text) {
    HistoryReading reading;
    // The file in blocks: each starts at a start line; what comes before the first one is a block too
    // when it is not empty (the rest of an entry whose beginning a huge file's read cut off).
    std::vector<std::string_view> block;
    bool inEntry = false;
    bool damaged = false;   // a line too long to be ours
    bool stray = false;     // text outside any entry
    // Ends the current block and resets its flags. Stray text before the first start line counts
    // as one skipped entry however many lines it has; empty lines there count as none.
    auto close = [&]() {
        if (inEntry) {
            std::optional<HistoryEntry> entry = damaged ? std::nullopt : entryOf(block);
            if (entry) reading.entries.push_back(std::move(*entry));
            else ++reading.skipped;
        } else if (stray) {
            ++reading.skipped;
        }
        block.clear();
        damaged = false;
        stray = false;
    };

    std::string_view rest = text;
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

        // A start line ends the open block even when that block never reached its "end", so a
        // cut-short entry costs only itself.
        if (line == kHistoryEntryStart) {
            close();
            inEntry = true;
            block.push_back(line);
            continue;
        }
        if (!inEntry) {
            if (!line.empty()) stray = true;
            continue;
        }
        // The overlong line is not stored, but the flag condemns the whole block; otherwise the
        // entry could pass without it.
        if (line.size() > kHistoryMaxLineLength) damaged = true;
        else block.push_back(line);
    }
    // No start line follows the last block, so it is closed here.
    close();
    // Entries are appended to the file, so file order is oldest first.
    std::reverse(reading.entries.begin(), reading.entries.end());
    return reading;
}

std::optional<std::string> DiskHistoryFiles::readTail(const FilePath& path, std::size_t limit) {
    return disk::readTail(path, limit);
}

bool DiskHistoryFiles::append(const FilePath& folder, const FilePath& path, std::string_view entry) {
    return disk::makeFolder(folder) && disk::appendWhole(path, entry);
}

bool DiskHistoryFiles::replace(const FilePath& path, const std::string& content) {
    return whole_.writeFile(path, content);
}

LocalClock systemLocalClock() {
    return [] {
        const std::time_t now = std::time(nullptr);
        std::tm local{};
#ifdef _WIN32
        if (localtime_s(&local, &now) != 0) return std::string();
#else
        // The reentrant form fills our own struct instead of a shared static one. A failure gives
        // an empty text, which record turns into "?".
        if (!localtime_r(&now, &local)) return std::string();
#endif
        char text[32];
        const std::size_t length = std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
        return std::string(text, length);
    };
}

// The files and dialogs are kept by reference and must outlive this object.
History::History(HistoryFiles& files, FilePath folder, UserDialogs& dialogs, LocalClock clock)
    : files_(files), folder_(std::move(folder)), dialogs_(dialogs), clock_(std::move(clock)) {}

FilePath History::fileOf(std::string_view carCode) const {
    return inFolder(folder_, std::string(carCode) + ".txt");
}

void History::record(HistoryEntry entry) {
    try {
        entry.time = clock_();
        if (entry.time.empty()) entry.time.push_back('?');  // an entry always has a time
        const FilePath file = fileOf(entry.carCode);
        bool kept = files_.append(folder_, file, formatHistoryEntry(entry));
        if (kept) {
            // Past the bound, the newest entries go to a new file that replaces the old one when complete.
            HistoryReading reading = parseHistory(files_.readTail(file, kHistoryMaxRead).value_or(std::string()));
            // The count is of readable entries only, so damaged ones do not use up the bound, and
            // they disappear when the file is rewritten.
            if (reading.entries.size() > kHistoryLimit) {
                std::string content;
                // The reading is newest first, so counting down from index 999 to 0 puts the
                // oldest kept entry first again, as appending would have.
                for (std::size_t i = kHistoryLimit; i-- > 0;) content += formatHistoryEntry(reading.entries[i]);
                kept = files_.replace(file, content);
            }
        }
        if (!kept && !told_) {
            told_ = true;
            dialogs_.message(historyFailureMessage(folder_));
        }
    } catch (...) {
        // Nothing of the history may stop the command that wrote.
    }
}

HistoryReading History::read(std::string_view carCode) {
    // The code becomes part of a file name, so an unknown one returns an empty reading before any
    // path is built.
    if (carOfCode(carCode) == 0) return {};
    return parseHistory(files_.readTail(fileOf(carCode), kHistoryMaxRead).value_or(std::string()));
}

bool restoreEntry(EditorState& s, EditorView& view, const HistoryEntry& entry) {
    const std::int16_t car = s.car.CARindex;
    const int count = fieldCountOf(car);
    // The count is tested first, so the catalogue is indexed only for a car that has fields. The
    // size must match as well, because the loop below takes one value for each field.
    if (count == 0 || entry.carCode != kCatalogue[static_cast<std::size_t>(car)].code ||
        entry.values.size() != static_cast<std::size_t>(count)) {
        s.dialogs().message(kRestoreOtherCar);
        return false;
    }
    if (!linkedToRunningGame(s.link)) {
        s.dialogs().message(kRestoreNoGame);
        return false;
    }
    // The editor's car was compared above; this asks the game itself, which may hold another car
    // by now.
    if (readCarCode(s.link) != entry.carCode) {
        s.dialogs().message(kRestoreOtherCar);
        return false;
    }
    // Starting from the editor's slots keeps those beyond this car's count as they are. With a
    // decimal comma, a stored "0.1778" goes in as "0,1778"; "NaN" stays unchanged. The editor's
    // own slots are replaced only inside loadValues, after its round-trip check has passed.
    FieldValues values = s.fields.DataValue;
    for (int i = 0; i < count; ++i)
        values[static_cast<std::size_t>(i)] = Value(presetLineInUserForm(entry.values[static_cast<std::size_t>(i)], s.format()));
    return loadValues(s, view, values, "Restore", "Restore");
}

}  // namespace morvaine
