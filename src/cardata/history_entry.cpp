/*
 * Turns the journal of a write command into one history entry per car it changed, and gives the
 * entries their text forms. entriesAfterWrite reads the fields back through the link and sets them
 * against the bytes the journal kept, so an entry tells what the game holds now, not what the
 * command meant to write. Values go in through historyValueText, whose NaN form historyBits turns
 * back into a float; changesText joins an entry's changes for display.
 */
#include "cardata/history_entry.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "cardata/editor_state.h"
#include "cardata/field_display.h"
#include "cardata/field_names.h"

namespace morvaine {

namespace {

constexpr std::string_view kArrow = " \xE2\x86\x92 ";  // U+2192

// Null means the journal has no such place, which entriesAfterWrite takes as a field the command
// left alone.
const JournalPlace* placeAt(const WriteJournal& journal, std::int32_t address) {
    for (const JournalPlace& place : journal.places)
        if (place.address == address) return &place;
    return nullptr;
}

}  // namespace

std::string changesText(const HistoryEntry& entry, std::string_view separator) {
    if (entry.changes.empty()) return "no change";
    const std::int16_t car = carOfCode(entry.carCode);
    std::string text;
    for (const FieldChange& change : entry.changes) {
        if (!text.empty()) text += separator;
        text += fieldDisplayName(change.field, car);
        text += ' ';
        text += change.before;
        text += kArrow;
        text += change.after;
    }
    return text;
}

std::string historyValueText(const Value& stored, NumberFormat fmt) {
    // A NaN goes out by its bits, 0x7FC00001 as "bits 7FC00001", so that historyBits can tell one
    // NaN from another.
    if (const float* single = stored.getIf<float>(); single && std::isnan(*single)) {
        std::uint32_t bits;
        std::memcpy(&bits, single, sizeof bits);
        char text[16];
        std::snprintf(text, sizeof text, "bits %08lX", static_cast<unsigned long>(bits));
        return text;
    }
    return toText(stored, fmt);
}

// Takes just what historyValueText writes for a NaN: the prefix and eight upper-case hex digits.
// "bits 3F800000" parses to 1.0 and is turned down, since ordinary numbers are not written in this
// form.
std::optional<float> historyBits(std::string_view text) {
    constexpr std::string_view kBits = "bits ";
    if (text.size() != kBits.size() + 8 || text.substr(0, kBits.size()) != kBits) return std::nullopt;
    std::uint32_t bits = 0;
    for (char c : text.substr(kBits.size())) {
        const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        if (digit < 0) return std::nullopt;
        bits = (bits << 4) | static_cast<std::uint32_t>(digit);
    }
    float single;
    std::memcpy(&single, &bits, sizeof single);
    if (!std::isnan(single)) return std::nullopt;
    return single;
}

std::vector<HistoryEntry> entriesAfterWrite(EditorState& s, const WriteJournal& journal, std::string_view command) {
    std::vector<HistoryEntry> entries;
    // Read back only from the process that was written: after a restart the same addresses hold another
    // game's values.
    if (journal.places.empty() || s.link.LFSpid != journal.process || s.link.LFSstart != journal.processStart)
        return entries;

    const NumberFormat fmt = s.format();
    for (std::int16_t car : {kCarXFG, kCarXRG, kCarXRT}) {
        // A copy, so that switching maps leaves the loaded car's addresses in s.fields as they
        // are. For the XFG, slots 21..24 may still hold another car's addresses, which is why the
        // search and the loops stop at count.
        FieldTables map = s.fields;
        setDataTypes(map);
        setCARaddr(map, car);
        const int count = fieldCountOf(car);
        const bool written = std::any_of(journal.places.begin(), journal.places.end(), [&](const JournalPlace& place) {
            return std::find(map.DataAddr.begin(), map.DataAddr.begin() + count, place.address) !=
                   map.DataAddr.begin() + count;
        });
        if (!written) continue;

        std::vector<GamePlace> places;
        for (int i = 0; i < count; ++i)
            places.push_back(fieldPlace(map.DataAddr[static_cast<std::size_t>(i)], map.DataType[static_cast<std::size_t>(i)]));
        const auto now = readLinkedGame(s.link, places);
        if (!now) return {};  // the game went away or was restarted: nothing it holds now is this command's

        FieldValues after{};
        FieldValues before{};
        std::vector<bool> changed(static_cast<std::size_t>(count), false);
        for (int i = 0; i < count; ++i) {
            const auto slot = static_cast<std::size_t>(i);
            const JournalPlace* place = placeAt(journal, map.DataAddr[slot]);
            // A field missing from the journal uses its present bytes for both sides, so it counts
            // as unchanged.
            const std::vector<std::uint8_t>& beforeBytes = place ? place->bytes : (*now)[slot];
            after[slot] = storedValue((*now)[slot], map.DataType[slot]);
            before[slot] = storedValue(beforeBytes, map.DataType[slot]);
            // Bytes are compared, not floats: a NaN never equals itself, and 0.0 equals -0.0
            // though they are stored differently.
            changed[slot] = beforeBytes != (*now)[slot];
        }
        // A command that only wrote back the bytes a car already held leaves no entry for it.
        if (std::find(changed.begin(), changed.end(), true) == changed.end()) continue;

        HistoryEntry entry;
        entry.command = std::string(command);
        entry.carCode = std::string(kCatalogue[static_cast<std::size_t>(car)].code);
        for (int i = 0; i < count; ++i) {
            const auto slot = static_cast<std::size_t>(i);
            // The present value goes in whether it changed or not, so values[i] belongs to field
            // i.
            entry.values.push_back(historyValueText(after[slot], fmt));
            if (!changed[slot]) continue;
            ShownChange shown = shownChange(before, after, i, fmt);
            entry.changes.push_back({i, std::move(shown.before), std::move(shown.after)});
        }
        entries.push_back(std::move(entry));
    }
    return entries;
}

}  // namespace morvaine
