// Arbitrary bytes as a history file, read as the history window reads it, and each entry it gives restored
// into a game that has that car loaded.
//
// Beyond "no crash" and bounded time:
// - every entry returned is well-formed: a car code with fields (XFG, XRG, XRT), a command the history
//   knows ("Apply", "Load <name>", "Save <name>", "Keep <name>", the two defaults, "Undo", "Redo",
//   "Restore"), a value per field of that car and each a number with either separator, the spelling of a
//   NaN or an infinity, or in a float field "bits " and eight upper-case hexadecimal digits of a NaN;
//   changes in field order within the car's fields;
// - the count is consistent: every entry and every skipped piece starts at a start line, but for one piece
//   of text before the first; a text without start lines gives no entry; the entries written out again
//   read back as the same entries, with nothing skipped;
// - whatever the writer is given as a command (the input's bytes after "Load "), its entry reads back as one
//   entry with nothing skipped, its command a text without control characters;
// - the entries are counted by their start lines, read or not; a trim to the bound, and to a bound of 0 to 3
//   that the input's last byte picks, gives the input itself when it holds no more entries than that, and
//   otherwise ends with exactly the bytes from the start line of the oldest entry it keeps, with at most
//   the empty line before it ahead of them; it holds just that many start lines, and reads back as the
//   newest entries of the input (each of its pieces an entry read or skipped, none before the first);
// - restoring an entry either writes exactly that car's fields in field order at the game's addresses,
//   says nothing and leaves one "Restore" entry, or writes nothing at all and says so once, or (the game
//   holds the entry's bytes already) writes nothing, says nothing and leaves no entry.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "app/status_poll.h"
#include "cardata/transfer.h"
#include "history/history.h"
#include "reference.h"
#include "support/car_data.h"
#include "support/fake_game.h"
#include "support/recording_view.h"

namespace morvaine {
namespace {

using testing::FakeGame;
using testing::RecordingView;
using testing::ScriptedDialogs;

constexpr std::size_t kMaxRestores = 4;

[[noreturn]] void fail(const char* what, std::size_t entry = 0) {
    std::fprintf(stderr, "history oracle failed: %s (entry %zu)\n", what, entry);
    std::abort();
}

std::int16_t carOf(std::string_view code) {
    if (code == "XFG") return 1;
    if (code == "XRG") return 2;
    if (code == "XRT") return 3;
    return 0;
}

bool knownCommand(std::string_view command) {
    for (std::string_view fixed : {"Apply", "Default Selected Car", "Default All Cars", "Undo", "Redo", "Restore"})
        if (command == fixed) return true;
    for (std::string_view prefix : {"Load ", "Save ", "Keep "})
        if (command.size() > prefix.size() && command.substr(0, prefix.size()) == prefix) return true;
    return false;
}

// "bits XXXXXXXX": the exponent all ones and a fraction that is not zero.
bool nanBits(const std::string& text) {
    if (text.size() != 13 || text.compare(0, 5, "bits ") != 0) return false;
    std::uint32_t bits = 0;
    for (std::size_t i = 5; i < 13; ++i) {
        const char c = text[i];
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return false;
        bits = bits * 16 + static_cast<std::uint32_t>(c <= '9' ? c - '0' : c - 'A' + 10);
    }
    return (bits & 0x7F800000u) == 0x7F800000u && (bits & 0x007FFFFFu) != 0;
}

bool rawValue(const std::string& text, int field) {
    if (text == "NaN" || text == "Inf" || text == "-Inf") return true;
    if (nanBits(text)) return !fuzzref::isByteField(field);
    return fuzzref::readNumber(text, '.') || fuzzref::readNumber(text, ',');
}

bool hasControlCharacter(std::string_view text) {
    for (char c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return true;
    return false;
}

// Where each start line begins, oldest first.
std::vector<std::size_t> startLineOffsets(std::string_view text) {
    std::vector<std::size_t> offsets;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line == "Morvaine history entry") offsets.push_back(start);
        start = end + 1;
    }
    return offsets;
}

std::size_t startLines(std::string_view text) { return startLineOffsets(text).size(); }

[[noreturn]] void failTrim(const char* what, std::size_t limit) {
    std::fprintf(stderr, "history oracle failed: %s (a bound of %zu)\n", what, limit);
    std::abort();
}

void checkTrim(std::string_view text, const HistoryReading& reading, std::size_t limit) {
    const std::vector<std::size_t> starts = startLineOffsets(text);
    const std::string_view trimmed = trimHistory(text, limit);
    if (starts.size() <= limit) {
        if (trimmed != text) failTrim("a trim with nothing to drop changed the text", limit);
        return;
    }
    const std::size_t from = limit == 0 ? text.size() : starts[starts.size() - limit];
    const std::string_view kept = text.substr(from);
    if (trimmed.size() < kept.size() || trimmed.substr(trimmed.size() - kept.size()) != kept)
        failTrim("a trim does not end with the newest entries' bytes", limit);
    const std::string_view ahead = trimmed.substr(0, trimmed.size() - kept.size());
    if (!ahead.empty()) {
        if (ahead != "\n" && ahead != "\r\n") failTrim("a trim keeps more than an empty line before its entries", limit);
        // An empty line of the input's own, right before the oldest kept start line.
        if (from <= ahead.size() || text.substr(from - ahead.size(), ahead.size()) != ahead ||
            text[from - ahead.size() - 1] != '\n')
            failTrim("the line a trim keeps before its entries is not the input's empty line", limit);
    }
    if (startLines(trimmed) != limit) failTrim("a trim keeps another number of start lines", limit);
    const HistoryReading back = parseHistory(trimmed);
    if (back.entries.size() + back.skipped != limit) failTrim("a trim's pieces are not its entries", limit);
    if (back.entries.size() > reading.entries.size() ||
        !std::equal(back.entries.begin(), back.entries.end(), reading.entries.begin()))
        failTrim("a trim does not read back as the newest entries", limit);
}

class KeptEntries final : public HistoryRecorder {
public:
    std::vector<HistoryEntry> entries;
    void record(HistoryEntry entry) override { entries.push_back(std::move(entry)); }
};

void checkRestore(const HistoryEntry& entry, std::size_t index, char separator) {
    const std::int16_t car = carOf(entry.carCode);
    FakeGame game;
    game.loadCar(entry.carCode);
    testing::putFactoryCar(game, car);
    ScriptedDialogs dialogs;
    EditorState s(game, dialogs, NumberFormat{separator});
    TABLESinit(s);
    RecordingView view;
    GetLFSstatus(s, view, view);
    if (s.car.CARindex != car || !dialogs.messages.empty() || !game.writes.empty()) fail("the car does not load", index);
    KeptEntries kept;
    s.history = &kept;

    const bool restored = restoreEntry(s, view, entry);

    if (!restored) {
        if (!game.writes.empty()) fail("a refused restore wrote", index);
        if (dialogs.messages.size() != 1) fail("a refused restore did not say so once", index);
        if (!kept.entries.empty()) fail("a refused restore left an entry", index);
        return;
    }
    if (game.writes.empty()) {
        if (!dialogs.messages.empty()) fail("a restore with nothing to do said something", index);
        if (!kept.entries.empty()) fail("a restore with nothing to do left an entry", index);
        return;
    }
    if (!dialogs.messages.empty()) fail("a restore said something", index);
    const auto fields = testing::carFields(car);
    if (game.writes.size() != fields.size()) fail("a restore wrote another number of places", index);
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (game.writes[i].address != fields[i].address || game.writes[i].bytes.size() != fields[i].size())
            fail("a restore wrote outside the car's fields or out of order", index);
    }
    if (kept.entries.size() != 1 || kept.entries[0].command != "Restore" || kept.entries[0].carCode != entry.carCode)
        fail("a restore is not an entry of its own", index);
}

}  // namespace
}  // namespace morvaine

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace morvaine;
    const std::string text(reinterpret_cast<const char*>(data), size);
    const HistoryReading reading = parseHistory(text);

    for (std::size_t i = 0; i < reading.entries.size(); ++i) {
        const HistoryEntry& entry = reading.entries[i];
        const std::int16_t car = carOf(entry.carCode);
        if (car == 0) fail("an entry without a car that has fields", i);
        if (!knownCommand(entry.command)) fail("an entry with an unknown command", i);
        if (entry.time.empty()) fail("an entry without a time", i);
        if (entry.values.size() != static_cast<std::size_t>(fuzzref::fieldCount(car))) fail("a value count", i);
        for (std::size_t k = 0; k < entry.values.size(); ++k)
            if (!rawValue(entry.values[k], static_cast<int>(k))) fail("a value that is no raw value", i);
        int last = -1;
        for (const FieldChange& change : entry.changes) {
            if (change.field <= last || change.field >= fuzzref::fieldCount(car)) fail("a change out of place", i);
            last = change.field;
        }
    }

    const std::size_t starts = startLines(text);
    if (reading.entries.size() + reading.skipped > starts + 1) fail("more entries and skips than pieces");
    if (starts == 0 && !reading.entries.empty()) fail("an entry without a start line");
    if (countHistoryEntries(text) != starts) fail("the entries are not counted by their start lines");

    checkTrim(text, reading, kHistoryLimit);
    checkTrim(text, reading, size > 0 ? data[size - 1] % 4u : 0);

    std::string again;
    for (auto entry = reading.entries.rbegin(); entry != reading.entries.rend(); ++entry) again += formatHistoryEntry(*entry);
    const HistoryReading reread = parseHistory(again);
    if (reread.skipped != 0 || reread.entries != reading.entries) fail("the entries do not read back as themselves");

    {
        HistoryEntry written{"2024-05-01 14:03:22", "Load " + text.substr(0, 5000), "XFG",
                             std::vector<std::string>(21, "0"), {}};
        const HistoryReading back = parseHistory(formatHistoryEntry(written));
        if (back.entries.size() != 1 || back.skipped != 0) fail("a command the writer wrote does not read back");
        if (hasControlCharacter(back.entries[0].command)) fail("a command read back with a control character");
    }

    const char separator = size > 0 && (data[0] & 1) ? ',' : '.';
    for (std::size_t i = 0; i < reading.entries.size() && i < kMaxRestores; ++i) checkRestore(reading.entries[i], i, separator);
    return 0;
}
