#include "cardata/history_entry.h"

#include <algorithm>

#include "cardata/editor_state.h"
#include "cardata/field_display.h"
#include "cardata/field_names.h"

namespace morvaine {

namespace {

constexpr std::string_view kArrow = " \xE2\x86\x92 ";  // U+2192

const JournalPlace* placeAt(const WriteJournal& journal, std::int32_t address) {
    for (const JournalPlace& place : journal.places)
        if (place.address == address) return &place;
    return nullptr;
}

}  // namespace

std::string changesText(const HistoryEntry& entry) {
    if (entry.changes.empty()) return "no change";
    const auto car = static_cast<std::int16_t>(entry.carCode == "XFG" ? kCarXFG : kCarXRG);
    std::string text;
    for (const FieldChange& change : entry.changes) {
        if (!text.empty()) text += ", ";
        text += fieldDisplayName(change.field, car);
        text += ' ';
        text += change.before;
        text += kArrow;
        text += change.after;
    }
    return text;
}

std::vector<HistoryEntry> entriesAfterWrite(EditorState& s, const WriteJournal& journal, std::string_view command) {
    std::vector<HistoryEntry> entries;
    // Read back only from the process that was written: after a restart the same addresses hold another
    // game's values, and reading would move the link onto it behind the poll's back.
    if (journal.places.empty() || s.link.LFSpid != journal.process || s.link.LFSstart != journal.processStart ||
        !linkedToRunningGame(s.link))
        return entries;

    const NumberFormat fmt = s.format();
    for (std::int16_t car : {kCarXFG, kCarXRG, kCarXRT}) {
        FieldTables map = s.fields;
        setDataTypes(map);
        setCARaddr(map, car);
        const int count = fieldCountOf(car);
        const bool written = std::any_of(journal.places.begin(), journal.places.end(), [&](const JournalPlace& place) {
            return std::find(map.DataAddr.begin(), map.DataAddr.begin() + count, place.address) !=
                   map.DataAddr.begin() + count;
        });
        if (!written) continue;

        FieldValues after{};
        FieldValues before{};
        for (int i = 0; i < count; ++i) {
            const auto slot = static_cast<std::size_t>(i);
            ReadANY(s.link, map.DataAddr[slot], after[slot], map.DataType[slot]);
            const JournalPlace* place = placeAt(journal, map.DataAddr[slot]);
            before[slot] = place ? storedValue(place->bytes, map.DataType[slot]) : after[slot];
        }

        HistoryEntry entry;
        entry.command = std::string(command);
        entry.carCode = std::string(kCatalogue[static_cast<std::size_t>(car)].code);
        for (int i = 0; i < count; ++i) {
            const auto slot = static_cast<std::size_t>(i);
            entry.values.push_back(toText(after[slot], fmt));
            const auto beforeBytes = storedBytes(before[slot], map.DataType[slot], fmt);
            const auto afterBytes = storedBytes(after[slot], map.DataType[slot], fmt);
            if (beforeBytes != afterBytes)
                entry.changes.push_back({i, fieldDisplayText(before, i, fmt), fieldDisplayText(after, i, fmt)});
        }
        entries.push_back(std::move(entry));
    }
    return entries;
}

}  // namespace morvaine
