// Moving a car's fields between the game and the editor: loading (raw values to displays) and applying
// (displays to raw values, then into the game, then read back).
#pragma once

#include "cardata/editor_state.h"
#include "cardata/editor_view.h"

namespace morvaine {

// Loading: prepare the pages for the car, select its map, read its fields and show them.
void dataLOAD(EditorState& s, EditorView& view);
void getXFdata(EditorState& s, EditorView& view);
void getXRdata(EditorState& s, EditorView& view);
// Raw values to displays; a failure shows "Error: DataIN.Format" and leaves later controls as they were.
void DataIN_format(EditorState& s, EditorView& view);

// Applying: Apply_btn_Click is TYPEwrite then ApplyChanges.
void Apply_btn_Click(EditorState& s, EditorView& view);
void ApplyChanges(EditorState& s, EditorView& view);
void dataWRITE(EditorState& s, EditorView& view);
// Displays to raw values; a failure shows "Error: DataOUT.Format" and leaves the failed and later slots.
void DataOUT_format(EditorState& s, EditorView& view);
void WriteXFdata(EditorState& s);
void WriteXRdata(EditorState& s);
// The nine fixed writes into the game's car-type records that an Apply makes.
void TYPEwrite(GameLink& link);

}  // namespace morvaine
