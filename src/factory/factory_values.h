// The factory values of the three editable cars and of the car-type records. The program restores them
// and the stand-in game starts with them; both read these tables.
#pragma once

#include <array>
#include <cstdint>

#include "cardata/editor_state.h"
#include "cardata/editor_view.h"
#include "cardata/fields.h"

namespace morvaine {

// Per field index; the XFG uses 0..20. Whole numbers are stored in DataValue as 16-bit integers,
// fractions as the nearest 64-bit floats (each written here as the shortest decimal of that float).
extern const std::array<double, kXfgFieldCount> kXfgFactory;
extern const std::array<double, kFieldCount> kXrgFactory;
extern const std::array<double, kFieldCount> kXrtFactory;

// A factory entry as it goes into DataValue.
Value factoryValue(double entry);

void XFGdefault(FieldTables& t);
void XRGdefault(FieldTables& t);
void XRTdefault(FieldTables& t);
// The nine car-type writes with their factory values, in order.
void TYPEdefault(GameLink& link);
// The car-type values and the loaded car (nothing more for a car that cannot be edited).
void CARdefault(EditorState& s);
// The car-type values and all three editable cars, whatever is loaded.
void ALLdefault(EditorState& s);
// The Default page's buttons. A restore leaves the editor alone, unless the game refused it (closed or
// restarted since the car was read): then the user is told once and the editor shows what the game holds.
void DefCar_btn_Click(EditorState& s, EditorView& view);
void DefAll_btn_Click(EditorState& s, EditorView& view);

}  // namespace morvaine
