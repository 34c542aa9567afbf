// What loading a source would change in the loaded car: the fields where the game's stored bytes would
// differ afterwards. The source's values are taken to the stored form as its own load takes them -- a
// preset's value lines and a history entry's raw values through the editor and back (transfer.h,
// roundTrip), the factory values as the Default buttons write them -- and compared byte for byte with
// what the game holds now, read from the process the editor is linked to without moving the link (a game
// restarted meanwhile is "no game" here; following it is the poll's business), and never written.
// Each row shows both sides as the editor would show them, with the user's decimal separator; where those
// texts agree although the bytes differ, with as many digits as it takes (field_display.h, shownChange).
//
// "Compare with factory" is Default Selected Car's comparison, and that load also writes the nine car-type
// records (car_types.h): those that differ are rows too, after the fields, named by record and offset
// ("Car type record 2, offset 0x0F"), since the game's facts give them no meaning.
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
// What a comparison without rows can say.
inline constexpr std::string_view kNothingDiffers = "No field differs";

struct ComparisonRow {
    int field = 0;           // the field's index; kCarTypeRow for a car-type record
    std::string name;        // the field's display name (field_names.h), or the record's and its offset
    std::string gameText;    // what the game holds now, as the editor shows it
    std::string sourceText;  // what the game would hold after loading the source
    bool operator==(const ComparisonRow&) const = default;
};
inline constexpr int kCarTypeRow = -1;

struct Comparison {
    // Why nothing was compared, as it can be shown: no game or car, the source is for another car, or the
    // message its load would show ("PresetLOAD", the wrong-car message, "Error: DataIN.Format", ...).
    std::string problem;
    std::string problemTitle;
    int compared = 0;                 // the car's fields, 21 for the XFG, 25 for the XR cars, and for the
                                      // factory values the 9 car-type records too
    std::vector<ComparisonRow> rows;  // the fields that differ in field order, then the car-type records
    bool done() const { return problem.empty(); }
};

Comparison compareWithFactory(EditorState& s);
Comparison compareWithPreset(EditorState& s, PresetFiles& files, const FilePath& path);
Comparison compareWithEntry(EditorState& s, const HistoryEntry& entry);
// Raw values for the loaded car taken as a preset's are (a setup read from text).
Comparison compareWithValues(EditorState& s, const FieldValues& raw);

}  // namespace morvaine
