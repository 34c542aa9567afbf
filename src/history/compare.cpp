/*
 * Works out which stored values in the running game would differ after a load. Each public
 * function first asks gameProblem whether the linked game still has the editor's car, then brings
 * its source to stored form. Presets, history entries and raw values go through compareLoaded,
 * while factory values are converted directly. Both ways end in compareStored, which reads the
 * game once more and builds the rows. A failure at any step returns a Comparison with its problem
 * text set and no rows.
 */
#include "history/compare.h"

#include <array>
#include <cstdio>
#include <optional>

#include "cardata/car_types.h"
#include "cardata/field_display.h"
#include "cardata/field_names.h"
#include "cardata/transfer.h"
#include "game/car_catalogue.h"
#include "factory/factory_values.h"
#include "history/history.h"

namespace morvaine {

namespace {

// Leaves compared at 0 and rows empty; a non-empty problem is what makes done() false.
Comparison withProblem(std::string_view problem, std::string_view title = kProgramTitle) {
    Comparison result;
    result.problem = std::string(problem);
    result.problemTitle = std::string(title);
    return result;
}

constexpr std::size_t kCarCodeLength = 3;

// The car indexes the catalogue unchecked, so callers must first know it is a real one;
// gameProblem ensures that by refusing cars without fields. The view takes its length from the
// vector, so the bytes need no terminating zero.
bool holdsCar(const std::vector<std::uint8_t>& code, std::int16_t car) {
    const std::string_view expected = kCatalogue[static_cast<std::size_t>(car)].code;
    return std::string_view(reinterpret_cast<const char*>(code.data()), code.size()) == expected;
}

// The car the editor shows, as long as the game it was read from still runs with that car loaded.
std::optional<Comparison> gameProblem(EditorState& s) {
    const std::int16_t car = s.car.CARindex;
    // Must come before holdsCar, which uses the car as a catalogue index.
    if (fieldCountOf(car) == 0) return withProblem(kCompareNoCar);
    const GamePlace code{kCarCodeAddress, kCarCodeLength};
    const auto read = readLinkedGame(s.link, std::span(&code, 1));
    if (!read || !holdsCar((*read)[0], car)) return withProblem(kCompareNoGame);
    return std::nullopt;
}

// Fills in types and addresses on a copy, so a comparison leaves the editor's own tables as they
// were.
FieldTables carMap(const EditorState& s) {
    FieldTables map = s.fields;
    setDataTypes(map);
    setCARaddr(map, s.car.CARindex);
    return map;
}

// "Car type record 2, offset 0x0F": where the write goes, as the records are laid out.
std::string carTypeName(std::int32_t address) {
    // Records count from 0: an address two record sizes plus 15 bytes past the table's start gives
    // record 2, offset 0x0F.
    const std::int32_t from = address - kCarTypeTable;
    char name[64];
    std::snprintf(name, sizeof name, "Car type record %d, offset 0x%02X", static_cast<int>(from / kCarTypeRecordSize),
                  static_cast<unsigned>(from % kCarTypeRecordSize));
    return name;
}

// The car-type records with the values a load writes there, or none.
using CarTypeBytes = std::array<std::vector<std::uint8_t>, kCarTypeWrites.size()>;

// The source's values, each already in its field's stored form (a byte or a 32-bit float), against the
// game's now, read in one go from the linked process together with its car code.
Comparison compareStored(EditorState& s, const FieldValues& source, const CarTypeBytes* carTypes = nullptr) {
    const FieldTables map = carMap(s);
    const int count = fieldCountOf(s.car.CARindex);
    const NumberFormat fmt = s.format();
    // The order of places fixes the indexes used below: the car code at 0, field i at i + 1, then
    // the car-type records from 1 + count. For the XFG's 21 fields that is 1 to 21, with the nine
    // records at 22 to 30.
    std::vector<GamePlace> places{{kCarCodeAddress, kCarCodeLength}};
    for (int i = 0; i < count; ++i)
        places.push_back(fieldPlace(map.DataAddr[static_cast<std::size_t>(i)], map.DataType[static_cast<std::size_t>(i)]));
    if (carTypes)
        for (const CarTypeWrite& write : kCarTypeWrites) places.push_back(fieldPlace(write.address, write.type));
    const auto read = readLinkedGame(s.link, places);
    // The car is checked again because it may have changed since gameProblem; the code comes from
    // the same read as the values, so they are judged together.
    if (!read || !holdsCar((*read)[0], s.car.CARindex)) return withProblem(kCompareNoGame);

    FieldValues game{};
    for (int i = 0; i < count; ++i) {
        const auto slot = static_cast<std::size_t>(i);
        game[slot] = storedValue((*read)[slot + 1], map.DataType[slot]);
    }
    Comparison result;
    result.compared = count;
    for (int i = 0; i < count; ++i) {
        const auto slot = static_cast<std::size_t>(i);
        // Bytes decide, not texts, so two floats that print alike still give a row.
        if ((*read)[slot + 1] == storedBytes(source[slot], map.DataType[slot], fmt)) continue;
        ShownChange shown = shownChange(game, source, i, fmt);
        result.rows.push_back({i, std::string(fieldDisplayName(i, s.car.CARindex)), std::move(shown.before),
                               std::move(shown.after)});
    }
    if (carTypes) {
        result.compared += static_cast<int>(kCarTypeWrites.size());
        for (std::size_t k = 0; k < kCarTypeWrites.size(); ++k) {
            // Skips the car code and the fields; k follows the order of kCarTypeWrites in both
            // lists.
            const std::vector<std::uint8_t>& now = (*read)[1 + static_cast<std::size_t>(count) + k];
            const std::vector<std::uint8_t>& loaded = (*carTypes)[k];
            if (now == loaded) continue;
            const StoredType type = kCarTypeWrites[k].type;
            result.rows.push_back({kCarTypeRow, carTypeName(kCarTypeWrites[k].address),
                                   toText(storedValue(now, type), fmt), toText(storedValue(loaded, type), fmt)});
        }
    }
    return result;
}

// Raw values as a load takes them: shown in the editor, taken back, then converted as WriteANY converts.
Comparison compareLoaded(EditorState& s, const FieldValues& raw) {
    const NumberFormat fmt = s.format();
    const RoundTrip trip = roundTrip(raw, s.car.CARindex, fmt);
    if (trip.failure != RoundTripFailure::None) return withProblem(roundTripMessage(trip.failure));
    const FieldTables map = carMap(s);
    // Only the first count slots are filled, and compareStored looks at no others.
    FieldValues stored{};
    for (int i = 0; i < fieldCountOf(s.car.CARindex); ++i) {
        const auto slot = static_cast<std::size_t>(i);
        const auto bytes = storedBytes(trip.values[slot], map.DataType[slot], fmt);
        // One value that cannot be converted ends the whole comparison; there are no partial
        // results.
        if (!bytes) return withProblem(kWriteAnyFailure);
        // Decoding the bytes again gives the value as the game would hold it, for instance a
        // decimal rounded to the nearest float, so the row shows that and not the text entered.
        stored[slot] = storedValue(*bytes, map.DataType[slot]);
    }
    return compareStored(s, stored);
}

}  // namespace

Comparison compareWithFactory(EditorState& s) {
    if (auto problem = gameProblem(s)) return std::move(*problem);
    const FieldTables map = carMap(s);
    FieldValues stored{};
    for (int i = 0; i < fieldCountOf(s.car.CARindex); ++i) {
        const auto slot = static_cast<std::size_t>(i);
        // Any car other than the XFG and XRG gets the XRT's table, so another editable car would
        // need its own branch here.
        const double entry = s.car.CARindex == kCarXFG ? kXfgFactory[slot]
                             : s.car.CARindex == kCarXRG ? kXrgFactory[slot]
                                                         : kXrtFactory[slot];
        const auto bytes = storedBytes(factoryValue(entry), map.DataType[slot], s.format());
        if (!bytes) return withProblem(kWriteAnyFailure);
        stored[slot] = storedValue(*bytes, map.DataType[slot]);
    }
    // Default Selected Car writes the car-type records' factory values first (TYPEdefault).
    CarTypeBytes carTypes;
    // Filled in kCarTypeWrites order, since compareStored pairs these bytes with its reads by
    // index alone.
    for (std::size_t k = 0; k < kCarTypeWrites.size(); ++k) {
        const auto bytes = storedBytes(Value(kCarTypeWrites[k].factoryValue), kCarTypeWrites[k].type, s.format());
        if (!bytes) return withProblem(kWriteAnyFailure);
        carTypes[k] = *bytes;
    }
    return compareStored(s, stored, &carTypes);
}

Comparison compareWithPreset(EditorState& s, PresetFiles& files, const FilePath& path) {
    // Checked before the file is read, so a missing game is reported ahead of any fault in the
    // preset.
    if (auto problem = gameProblem(s)) return std::move(*problem);
    const PresetReading reading = readPreset(s, files, path);
    if (!reading.values) return withProblem(reading.failure, reading.failureTitle);
    return compareLoaded(s, *reading.values);
}

Comparison compareWithValues(EditorState& s, const FieldValues& raw) {
    if (auto problem = gameProblem(s)) return std::move(*problem);
    return compareLoaded(s, raw);
}

Comparison compareWithEntry(EditorState& s, const HistoryEntry& entry) {
    if (auto problem = gameProblem(s)) return std::move(*problem);
    const std::string_view loaded = kCatalogue[static_cast<std::size_t>(s.car.CARindex)].code;
    // The count must match too: entryRawValues keeps the editor's current value for any field the
    // entry lacks, and a short entry would be compared with those.
    if (entry.carCode != loaded || entry.values.size() != static_cast<std::size_t>(fieldCountOf(s.car.CARindex)))
        return withProblem("This entry is for the " + entry.carCode + "; the " + std::string(loaded) + " is loaded now.");
    // restoreEntry loads from the same raw values and skips the load when this finds no rows, so
    // the two must keep converting alike.
    return compareLoaded(s, entryRawValues(entry, s.fields.DataValue, s.format()));
}

}  // namespace morvaine
