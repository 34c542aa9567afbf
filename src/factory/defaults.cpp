// Putting the factory values back into the game: the car-type records first, then one or all of the
// editable cars, each with the same field writers that Apply uses. Nothing is read back and the editor is
// left alone: it keeps showing the old values until the next load from the game.
#include "cardata/car_types.h"
#include "cardata/transfer.h"
#include "cardata/undo.h"
#include "factory/factory_values.h"

namespace morvaine {

void TYPEdefault(GameLink& link) {
    for (const CarTypeWrite& w : kCarTypeWrites) WriteANY(link, w.address, Value(w.factoryValue), w.type);
}

namespace {

void restoreXFG(EditorState& s) {
    XFGdefault(s.fields);
    setXFGaddr(s.fields);
    WriteXFdata(s);
}

void restoreXRG(EditorState& s) {
    XRGdefault(s.fields);
    setXRGaddr(s.fields);
    WriteXRdata(s);
}

void restoreXRT(EditorState& s) {
    XRTdefault(s.fields);
    setXRTaddr(s.fields);
    WriteXRdata(s);
}

}  // namespace

void CARdefault(EditorState& s) {
    TYPEdefault(s.link);
    if (s.car.CARindex == kCarXFG) restoreXFG(s);
    if (s.car.CARindex == kCarXRG) restoreXRG(s);
    if (s.car.CARindex == kCarXRT) restoreXRT(s);
}

void ALLdefault(EditorState& s) {
    TYPEdefault(s.link);
    restoreXFG(s);
    restoreXRG(s);
    restoreXRT(s);
}

namespace {

template <class Restore>
void restoreCommand(EditorState& s, EditorView& view, std::string_view name, Restore restore) {
    bool refused;
    {
        WriteCommand command(s, name);
        restore(s);
        refused = reportRefusedWrites(s.link);
    }
    // A game that can be read shows what it holds now; without one there is nothing to reload from.
    if (refused && gameOpensForReading(s.link)) dataLOAD(s, view);
}

}  // namespace

void DefCar_btn_Click(EditorState& s, EditorView& view) { restoreCommand(s, view, "Default Selected Car", CARdefault); }

void DefAll_btn_Click(EditorState& s, EditorView& view) { restoreCommand(s, view, "Default All Cars", ALLdefault); }

}  // namespace morvaine
