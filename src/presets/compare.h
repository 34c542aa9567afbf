// What loading a source would change in the loaded car: the fields where the game's stored bytes would
// differ afterwards. The source's values are taken to the stored form as its own load takes them -- a
// preset's value lines and a history entry's raw values through the editor and back (transfer.h,
// roundTrip), the factory values as the Default buttons write them -- and compared byte for byte with
// what the game holds now, read through the game link as a load reads it (the editor is left alone).
// Each row shows both sides as the editor would show them, with the user's decimal separator.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/file_path.h"
#include "cardata/editor_state.h"
#include "cardata/history_entry.h"
#include "presets/preset_file.h"

namespace morvaine {

inline constexpr std::string_view kCompareNoCar = "There is nothing to compare: no car that can be edited is loaded.";
inline constexpr std::string_view kCompareNoGame =
    "There is nothing to compare: the game is not running, or another car is loaded in it than the editor shows.";

struct ComparisonRow {
    int field = 0;
    std::string_view name;   // the field's display name (field_names.h)
    std::string gameText;    // what the game holds now, as the editor shows it
    std::string sourceText;  // what the game would hold after loading the source
    bool operator==(const ComparisonRow&) const = default;
};

struct Comparison {
    // Why nothing was compared, as it can be shown: no game or car, the source is for another car, or the
    // message its load would show ("PresetLOAD", the wrong-car message, "Error: DataIN.Format", ...).
    std::string problem;
    std::string problemTitle;
    int compared = 0;                 // the car's fields: 21 for the XFG, 25 for the XR cars
    std::vector<ComparisonRow> rows;  // the fields that differ, in field order
    bool done() const { return problem.empty(); }
};

Comparison compareWithFactory(EditorState& s);
Comparison compareWithPreset(EditorState& s, PresetFiles& files, const FilePath& path);
Comparison compareWithEntry(EditorState& s, const HistoryEntry& entry);

}  // namespace morvaine
