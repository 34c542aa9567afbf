/*
 * Lists the fields in which the car loaded in the running game differs from a factory setup, a
 * preset file or a history entry. Each of the three public functions first asks gameProblem
 * whether there is a game and a car to compare with, then brings its source into stored form and
 * ends in compareStored, which reads the game and builds the rows. Preset and history values pass
 * through compareLoaded on the way; factory values are converted directly. A step that reports a
 * failure ends the comparison with a problem text instead of rows.
 */
#include "presets/compare.h"

#include <array>
#include <optional>

#include "cardata/field_display.h"
#include "cardata/field_names.h"
#include "cardata/transfer.h"
#include "game/car_catalogue.h"
#include "presets/factory_values.h"

namespace morvaine {

namespace {

Comparison withProblem(std::string_view problem, std::string_view title = kProgramTitle) {
    Comparison result;
    result.problem = std::string(problem);
    result.problemTitle = std::string(title);
    return result;
}

// The car the editor shows, as long as the game it was read from still runs with that car loaded.
std::optional<Comparison> gameProblem(EditorState& s) {
    const std::int16_t car = s.car.CARindex;
    // Must come before the catalogue lookup: the index is signed, and a negative one cast to
    // size_t would point far outside kCatalogue.
    if (fieldCountOf(car) == 0) return withProblem(kCompareNoCar);
    if (!linkedToRunningGame(s.link) || readCarCode(s.link) != kCatalogue[static_cast<std::size_t>(car)].code)
        return withProblem(kCompareNoGame);
    return std::nullopt;
}

FieldTables carMap(const EditorState& s) {
    // Types and addresses are filled in on a copy, so the editor's own tables stay as they are.
    FieldTables map = s.fields;
    setDataTypes(map);
    setCARaddr(map, s.car.CARindex);
    return map;
}

// The source's values, each already in its field's stored form (a byte or a 32-bit float), against the
// game's now.
Comparison compareStored(EditorState& s, const FieldValues& source) {
    const FieldTables map = carMap(s);
    const int count = fieldCountOf(s.car.CARindex);
    const NumberFormat fmt = s.format();
    FieldValues game{};
    for (int i = 0; i < count; ++i) {
        const auto slot = static_cast<std::size_t>(i);
        ReadANY(s.link, map.DataAddr[slot], game[slot], map.DataType[slot]);
    }
    Comparison result;
    // Counts the fields looked at, not the differences: with no problem set, empty rows mean that
    // no difference was found.
    result.compared = count;
    for (int i = 0; i < count; ++i) {
        const auto slot = static_cast<std::size_t>(i);
        // Compared as bytes in the field's own type, so values that differ only beyond what the
        // field can hold count as equal.
        if (storedBytes(game[slot], map.DataType[slot], fmt) == storedBytes(source[slot], map.DataType[slot], fmt))
            continue;
        result.rows.push_back({i, fieldDisplayName(i, s.car.CARindex), fieldDisplayText(game, i, fmt),
                               fieldDisplayText(source, i, fmt)});
    }
    return result;
}

// Raw values as a load takes them: shown in the editor, taken back, then converted as WriteANY converts.
Comparison compareLoaded(EditorState& s, const FieldValues& raw) {
    const NumberFormat fmt = s.format();
    const RoundTrip trip = roundTrip(raw, s.car.CARindex, fmt);
    if (trip.failure != RoundTripFailure::None) return withProblem(roundTripMessage(trip.failure));
    const FieldTables map = carMap(s);
    FieldValues stored{};
    for (int i = 0; i < fieldCountOf(s.car.CARindex); ++i) {
        const auto slot = static_cast<std::size_t>(i);
        const auto bytes = storedBytes(trip.values[slot], map.DataType[slot], fmt);
        // One value without a stored form ends the whole comparison; no partial list is returned.
        if (!bytes) return withProblem(kWriteAnyFailure);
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
        // Any car other than the first two takes the kXrtFactory table.
        const double entry = s.car.CARindex == kCarXFG ? kXfgFactory[slot]
                             : s.car.CARindex == kCarXRG ? kXrgFactory[slot]
                                                         : kXrtFactory[slot];
        const auto bytes = storedBytes(factoryValue(entry), map.DataType[slot], s.format());
        if (!bytes) return withProblem(kWriteAnyFailure);
        // Back from bytes, the value has the field's precision: 0.1 in a 32-bit float field is
        // about 0.1000000015.
        stored[slot] = storedValue(*bytes, map.DataType[slot]);
    }
    return compareStored(s, stored);
}

Comparison compareWithPreset(EditorState& s, PresetFiles& files, const FilePath& path) {
    if (auto problem = gameProblem(s)) return std::move(*problem);
    const PresetReading reading = readPreset(s, files, path);
    if (!reading.values) return withProblem(reading.failure, reading.failureTitle);
    return compareLoaded(s, *reading.values);
}

Comparison compareWithEntry(EditorState& s, const HistoryEntry& entry) {
    if (auto problem = gameProblem(s)) return std::move(*problem);
    const std::string_view loaded = kCatalogue[static_cast<std::size_t>(s.car.CARindex)].code;
    // The size check also keeps the loop below within this car's fields.
    if (entry.carCode != loaded || entry.values.size() != static_cast<std::size_t>(fieldCountOf(s.car.CARindex)))
        return withProblem("This entry is for the " + entry.carCode + "; the " + std::string(loaded) + " is loaded now.");
    // Slots past the entry's last value keep the editor's values; compareLoaded looks only at the
    // car's own fields when it converts and compares.
    FieldValues raw = s.fields.DataValue;
    for (std::size_t i = 0; i < entry.values.size(); ++i) raw[i] = Value(presetLineInUserForm(entry.values[i], s.format()));
    return compareLoaded(s, raw);
}

}  // namespace morvaine
