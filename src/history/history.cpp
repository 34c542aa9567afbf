#include "history/history.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <ctime>

#include "base/numbers.h"
#include "base/showable_text.h"
#include "cardata/field_names.h"
#include "cardata/transfer.h"
#include "game/car_catalogue.h"
#include "history/compare.h"
#include "files/disk_operations.h"

namespace morvaine {

namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kTimeKey = "time ";
constexpr std::string_view kCommandKey = "command ";
constexpr std::string_view kCarKey = "car ";
constexpr std::string_view kValueKey = "value ";
constexpr std::string_view kChangeKey = "change ";
constexpr std::string_view kEnd = "end";
constexpr std::string_view kArrow = " \xE2\x86\x92 ";  // U+2192
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD
constexpr std::size_t kMaxTimeLength = 64;
// A change's sides are short numbers or list items; the bound only keeps its line within the reader's.
constexpr std::size_t kMaxChangeSideLength = 1000;

constexpr std::string_view kFixedCommands[] = {
    "Apply", "Default Selected Car", "Default All Cars", "Undo", "Redo", "Restore", "Paste",
};

// The text as the reader takes it: every byte that does not start a showable character becomes U+FFFD,
// and the text ends before the character that would take it past `limit` bytes.
std::string showable(std::string_view text, std::size_t limit) {
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = showableCharacter(text.substr(i));
        const std::string_view piece = length > 0 ? text.substr(i, length) : kReplacement;
        if (out.size() + piece.size() > limit) break;
        out.append(piece);
        i += length > 0 ? length : 1;
    }
    return out;
}

// The commands that name a file: a preset loaded, saved, loaded as the setup kept for its car, or dropped.
constexpr std::string_view kFileCommands[] = {"Load ", "Save ", "Keep ", "Paste "};

// A command as the reader takes it: a file name in "Load <name>", "Save <name>", "Keep <name>" or "Paste <name>" with a
// control character in it (Windows allows DEL in file names), or with nothing at all, still reads back.
std::string showableCommand(std::string_view command) {
    std::string out = showable(command, kHistoryMaxLineLength - kCommandKey.size());
    for (std::string_view prefix : kFileCommands)
        if (out == prefix) out.append(kReplacement);
    return out;
}

// A raw value as an entry keeps it: a number with either separator, the spelling of a NaN or an
// infinity, or (in a float field) a NaN's bits.
bool isRawValueText(std::string_view text, int field) {
    if (text == "NaN" || text == "Inf" || text == "-Inf") return true;
    if (historyBits(text)) return kFields[static_cast<std::size_t>(field)].type == StoredType::Single;
    return parseNumber(text, NumberFormat{'.'}) || parseNumber(text, NumberFormat{','});
}

// "<index> <rest>": the index in plain decimal, then one blank.
std::optional<std::pair<int, std::string_view>> indexed(std::string_view text) {
    int index = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), index);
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
    std::size_t n = lines.size();
    while (n > 0 && lines[n - 1].empty()) --n;
    std::size_t at = 1;  // past the start line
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

    const int count = fieldCountOf(car);
    for (int i = 0; i < count; ++i) {
        const auto value = nextKeyed(kValueKey);
        const auto field = value ? indexed(*value) : std::nullopt;
        if (!field || field->first != i || !isRawValueText(field->second, i)) return std::nullopt;
        entry.values.emplace_back(field->second);
    }
    for (;;) {
        const auto line = next();
        if (!line) return std::nullopt;  // cut short before its end
        if (*line == kEnd) break;
        const auto change = keyed(*line, kChangeKey);
        const auto field = change ? indexed(*change) : std::nullopt;
        if (!field || field->first >= count || (!entry.changes.empty() && field->first <= entry.changes.back().field))
            return std::nullopt;
        // "<name>: <before> → <after>"; the name is the table's, whatever the line says.
        const std::size_t colon = field->second.find(": ");
        if (colon == std::string_view::npos) return std::nullopt;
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

// Each line of a history file's text with where it starts, its line end (LF, or CR LF) taken off; the
// reader, the count and the trim all split the text here, so that they agree on what an entry is.
template <typename Each>
void forEachLine(std::string_view text, Each each) {
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = text.find('\n', at);
        std::string_view line = text.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        each(line, at);
        at = end == std::string_view::npos ? text.size() : end + 1;
    }
}

// Where each entry's start line begins, oldest first.
std::vector<std::size_t> entryStarts(std::string_view text) {
    std::vector<std::size_t> starts;
    forEachLine(text, [&](std::string_view line, std::size_t at) {
        if (line == kHistoryEntryStart) starts.push_back(at);
    });
    return starts;
}

std::string historyFailureMessage(const FilePath& folder) {
    return "The history could not be saved: " + pathText(folder) + " cannot be written.";
}

std::string historyBusyMessage(const FilePath& folder) {
    return "The history could not be saved: another running copy of Morvaine kept " + pathText(folder) + " busy.";
}

}  // namespace

bool isHistoryCommand(std::string_view command) {
    if (!isShowableText(command) || command.size() > kHistoryMaxLineLength) return false;
    if (std::find(std::begin(kFixedCommands), std::end(kFixedCommands), command) != std::end(kFixedCommands)) return true;
    for (std::string_view prefix : kFileCommands)
        if (command.size() > prefix.size() && command.substr(0, prefix.size()) == prefix) return true;
    return false;
}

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
    const std::string time = showable(entry.time, kMaxTimeLength);
    line(kTimeKey, time.empty() ? std::string_view("?") : std::string_view(time));  // an entry always has a time
    line(kCommandKey, showableCommand(entry.command));
    line(kCarKey, entry.carCode);
    for (std::size_t i = 0; i < entry.values.size(); ++i)
        line(kValueKey, std::to_string(i) + " " + entry.values[i]);
    for (const FieldChange& change : entry.changes) {
        line(kChangeKey, std::to_string(change.field) + " " + std::string(fieldDisplayName(change.field, car)) + ": " +
                             showable(change.before, kMaxChangeSideLength) + std::string(kArrow) +
                             showable(change.after, kMaxChangeSideLength));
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

    forEachLine(text, [&](std::string_view line, std::size_t) {
        if (line == kHistoryEntryStart) {
            close();
            inEntry = true;
            block.push_back(line);
        } else if (!inEntry) {
            if (!line.empty()) stray = true;
        } else if (line.size() > kHistoryMaxLineLength) {
            damaged = true;
        } else {
            block.push_back(line);
        }
    });
    close();
    std::reverse(reading.entries.begin(), reading.entries.end());
    return reading;
}

std::size_t countHistoryEntries(std::string_view text) { return entryStarts(text).size(); }

std::string_view trimHistory(std::string_view text, std::size_t limit) {
    const std::vector<std::size_t> starts = entryStarts(text);
    if (starts.size() <= limit) return text;
    if (limit == 0) return text.substr(text.size());
    std::size_t cut = starts[starts.size() - limit];
    // The oldest kept entry keeps the empty line the writer puts before it: the line before its start line
    // (which ends right before it, since there is an entry before) when that one is empty.
    const std::size_t lineEnd = cut - 1;  // the LF that ends the line before
    const std::size_t previous = lineEnd == 0 ? std::string_view::npos : text.rfind('\n', lineEnd - 1);
    const std::size_t lineStart = previous == std::string_view::npos ? 0 : previous + 1;
    const std::string_view before = text.substr(lineStart, lineEnd - lineStart);
    if (before.empty() || before == "\r") cut = lineStart;
    return text.substr(cut);
}

LocalClock systemLocalClock() {
    return [] {
        const std::time_t now = std::time(nullptr);
        std::tm local{};
#ifdef _WIN32
        if (localtime_s(&local, &now) != 0) return std::string();
#else
        if (!localtime_r(&now, &local)) return std::string();
#endif
        char text[32];
        const std::size_t length = std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
        return std::string(text, length);
    };
}

History::History(FilesUnderLock& files, FilePath folder, UserDialogs& dialogs, LocalClock clock)
    : files_(files), folder_(std::move(folder)), dialogs_(dialogs), clock_(std::move(clock)) {}

FilePath History::fileOf(std::string_view carCode) const {
    return inFolder(folder_, std::string(carCode) + ".txt");
}

FilePath History::lockFileOf(std::string_view carCode) const {
    return inFolder(folder_, std::string(carCode) + ".lock");
}

void History::remember(const std::string& carCode, const std::optional<FileIdentity>& identity, std::size_t count,
                       bool countKnown) {
    if (identity && countKnown) known_[carCode] = {*identity, count};
    else known_.erase(carCode);
}

void History::record(HistoryEntry entry) {
    try {
        entry.time = clock_();
        const FilePath file = fileOf(entry.carCode);
        const std::string text = formatHistoryEntry(entry);
        std::string failure;
        std::optional<FileIdentity> before;
        std::optional<FileIdentity> after;
        std::optional<HistoryReading> whole;
        bool appended = false;
        if (!files_.makeFolder(folder_)) {
            failure = historyFailureMessage(folder_);
        } else if (const FilesUnderLock::Locking locking = files_.lock(lockFileOf(entry.carCode)); !locking.held) {
            failure = locking.busy ? historyBusyMessage(folder_) : historyFailureMessage(folder_);
        } else {
            // The kept count holds only while the file is the very one this copy last saw: another copy's
            // append changes its size, its trim the file.
            before = files_.identify(file);
            const auto known = known_.find(entry.carCode);
            const bool counted = known != known_.end() && before && known->second.identity == *before;
            const std::size_t count = counted ? known->second.count + 1 : 0;
            bool kept = appended = files_.append(file, text);
            if (!appended) {
                known_.erase(entry.carCode);
            } else if (counted && count <= kHistoryLimit) {
                after = files_.identify(file);
                remember(entry.carCode, after, count, after && after->size == before->size + text.size());
            } else if (FileText found = files_.readTail(file, kHistoryMaxRead); found.unreadable()) {
                // Nothing is known of what the file holds now: no trim, and the count is found at the next
                // append that can read it.
                known_.erase(entry.carCode);
                after = files_.identify(file);
            } else {
                // Past the bound, the newest entries go to a new file that replaces the old one when
                // complete; the lock keeps every other copy's append out until then. What is dropped is
                // decided from the file as read here, whatever the count said, and what is kept stays as
                // it stood, whether this copy reads it or not.
                std::string content = std::move(found.text);
                if (const std::string_view trimmed = trimHistory(content); trimmed.size() < content.size()) {
                    std::string replacement(trimmed);
                    kept = files_.replace(file, replacement);
                    if (kept) content = std::move(replacement);
                }
                whole = parseHistory(content);
                after = files_.identify(file);
                // Only the end of a huge file was read: its count says nothing of the next append's.
                remember(entry.carCode, after, countHistoryEntries(content),
                         content.size() < kHistoryMaxRead && after && after->size == content.size());
            }
            if (!kept) failure = historyFailureMessage(folder_);
        }
        if (!failure.empty() && !told_) {
            told_ = true;
            dialogs_.message(failure);
        }
        if (appended && onRecorded) {
            // The window shows what a read of the file would show of it.
            const HistoryReading written = parseHistory(text);
            const HistoryEntry* asRead = written.entries.empty() ? nullptr : &written.entries.front();
            onRecorded({entry.carCode, asRead, before, after, whole ? &*whole : nullptr});
        }
    } catch (...) {
        // Nothing of the history may stop the command that wrote.
    }
}

HistoryReading History::read(std::string_view carCode) {
    std::optional<FileIdentity> identity;
    return read(carCode, identity);
}

HistoryReading History::read(std::string_view carCode, std::optional<FileIdentity>& identity) {
    identity.reset();
    if (carOfCode(carCode) == 0) return {};
    const FilesUnderLock::Locking locking = files_.lock(lockFileOf(carCode));
    const FilePath file = fileOf(carCode);
    const FileText found = files_.readTail(file, kHistoryMaxRead);
    if (found.unreadable()) {
        known_.erase(std::string(carCode));
        HistoryReading failed;
        failed.unreadable = true;
        return failed;
    }
    const std::string& content = found.text;
    HistoryReading reading = parseHistory(content);
    if (locking.held) {
        identity = files_.identify(file);
        const bool whole = content.size() < kHistoryMaxRead && identity && identity->size == content.size();
        if (identity && identity->size != content.size()) identity.reset();
        remember(std::string(carCode), identity, countHistoryEntries(content), whole);
    }
    return reading;
}

bool History::unchanged(std::string_view carCode, const FileIdentity& identity) {
    if (carOfCode(carCode) == 0) return false;
    const FilesUnderLock::Locking locking = files_.lock(lockFileOf(carCode));
    if (!locking.held) return false;
    const std::optional<FileIdentity> now = files_.identify(fileOf(carCode));
    return now && *now == identity;
}

const HistoryReading& HistoryListing::of(History& history, std::string_view carCode) {
    if (carCode != carCode_ || !file_ || !history.unchanged(carCode, *file_)) {
        HistoryReading now = history.read(carCode, file_);
        // A failed read gives no file, so the next ask reads again; what was listed for the car stays.
        if (now.unreadable && carCode == carCode_) reading_.unreadable = true;
        else reading_ = std::move(now);
        carCode_ = std::string(carCode);
    }
    return reading_;
}

void HistoryListing::take(const History::Recorded& recorded) {
    if (recorded.carCode != carCode_) return;
    if (recorded.whole) {
        reading_ = *recorded.whole;
        file_ = recorded.after;
    } else if (file_ && recorded.before && *recorded.before == *file_) {
        if (recorded.entry) reading_.entries.insert(reading_.entries.begin(), *recorded.entry);
        else ++reading_.skipped;
        file_ = recorded.after;
    } else {
        file_.reset();
    }
}

FieldValues entryRawValues(const HistoryEntry& entry, const FieldValues& base, NumberFormat fmt) {
    FieldValues raw = base;
    for (std::size_t i = 0; i < entry.values.size() && i < raw.size(); ++i) {
        if (const std::optional<float> bits = historyBits(entry.values[i])) raw[i] = Value(*bits);
        else raw[i] = Value(presetLineInUserForm(entry.values[i], fmt));
    }
    return raw;
}

bool restoreEntry(EditorState& s, EditorView& view, const HistoryEntry& entry) {
    const std::int16_t car = s.car.CARindex;
    const int count = fieldCountOf(car);
    if (count == 0 || entry.carCode != kCatalogue[static_cast<std::size_t>(car)].code ||
        entry.values.size() != static_cast<std::size_t>(count)) {
        s.dialogs().message(kRestoreOtherCar);
        return false;
    }
    if (!linkedToRunningGame(s.link)) {
        s.dialogs().message(kRestoreNoGame);
        return false;
    }
    if (readCarCode(s.link) != entry.carCode) {
        s.dialogs().message(kRestoreOtherCar);
        return false;
    }
    // Nothing to do when the load would leave every stored byte as it is: no write, no entry, and Ctrl+Z
    // still undoes what it did before. A comparison that cannot be made leaves the load to say why.
    const Comparison comparison = compareWithEntry(s, entry);
    if (comparison.done() && comparison.rows.empty()) return true;
    return loadValues(s, view, entryRawValues(entry, s.fields.DataValue, s.format()), "Restore", "Restore");
}

}  // namespace morvaine
