// Moving a car's fields between the game and the editor: loading (raw values to displays) and applying
// (displays to raw values, then into the game, then read back).
//
// An Apply takes every box before it writes anything: when one box cannot be taken, nothing at all is
// written, the user's texts stay as typed, and that box gets the focus. A box counts only where its field
// is written for the loaded car (the XFG's hidden front tyre boxes never stop an Apply).
#pragma once

#include <optional>
#include <string_view>

#include "cardata/editor_state.h"
#include "cardata/editor_view.h"

namespace morvaine {

inline constexpr std::string_view kDataInFailure = "Error: DataIN.Format";
inline constexpr std::string_view kDataOutFailure = "Error: DataOUT.Format";

// Loading: prepare the pages for the car, select its map, read its fields and show them.
void dataLOAD(EditorState& s, EditorView& view);
// The same, unless the game's window is there and its process refuses to be opened (it runs as
// administrator): then nothing in the editor changes, where a load would show zeros in every box, and the
// result is false. (A game that is not there at all loads as dataLOAD does.)
bool reloadUnlessRefused(EditorState& s, EditorView& view);
void getXFdata(EditorState& s, EditorView& view);
void getXRdata(EditorState& s, EditorView& view);
// Raw values to displays; a failure shows "Error: DataIN.Format" and leaves later controls as they were.
void DataIN_format(EditorState& s, EditorView& view);
// The same without the message: false at the first step that fails.
bool showValues(const FieldValues& raw, EditorView& view, NumberFormat fmt);

// Applying. Apply_btn_Click is ApplyChanges with the nine car-type writes; the preset operations apply
// without them. False when a box could not be taken ("Error: DataOUT.Format"): then nothing was written.
// ApplyChanges runs inside the caller's WriteCommand (undo.h), which tells a refusal once.
void Apply_btn_Click(EditorState& s, EditorView& view);
enum class CarTypeValues { Keep, Write };
bool ApplyChanges(EditorState& s, EditorView& view, CarTypeValues carTypes = CarTypeValues::Keep);
// Every box into DataValue, or, when a counted box cannot be taken, "Error: DataOUT.Format" (or, for a
// number its field cannot store, "Error: LFSapi.WriteANY"), the focus on that box and DataValue untouched.
bool DataOUT_format(EditorState& s, EditorView& view);
void WriteXFdata(EditorState& s);
void WriteXRdata(EditorState& s);
// The nine fixed writes into the game's car-type records that an Apply makes.
void TYPEwrite(GameLink& link);

// Whether an Apply of this car reads the box at all: a box of a field the car does not have (the XF GTi's
// front tyres) or one that is never read back (the rim widths, worked out from the tyre boxes) does not.
bool boxCounts(BoxRef box, std::int16_t carIndex);

// Whether an Apply could take this text from this box: a number that its field can store (for a list: one
// of its items). `loaded` is what the editor last loaded: a NaN or an infinity of the game's that the box
// still shows goes back as it came, so it is taken too.
bool boxTakes(BoxRef box, std::string_view text, const FieldValues& loaded, NumberFormat fmt);

// What showing these raw values in the editor and applying them would come to, checked without a window:
// the values the car's fields would receive, or why they would not.
enum class RoundTripFailure { None, NotShown, NotStored };
RoundTripFailure checkRoundTrip(const FieldValues& raw, std::int16_t carIndex, NumberFormat fmt);
// The same, with the values WriteANY would be handed for the car's fields when there is no failure.
struct RoundTrip {
    RoundTripFailure failure = RoundTripFailure::None;
    FieldValues values{};
};
RoundTrip roundTrip(const FieldValues& raw, std::int16_t carIndex, NumberFormat fmt);
// The second half alone: the values an Apply would take from these box texts, `previous` standing for what
// the editor last loaded (the slots of fields the car does not have, a NaN a box still spells).
RoundTrip takeTexts(EditorView& texts, const FieldValues& previous, std::int16_t carIndex, NumberFormat fmt);

}  // namespace morvaine
