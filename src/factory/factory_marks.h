// Factory values at a glance: which fields the editor shows differently from the loaded car's factory
// values. The comparison is made in what the user sees -- the factory car as a load from the game would
// show it (the same units and rounding), against the boxes' texts now, as numbers -- so a field counts as
// changed exactly when its box shows another value than the factory car's would.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>

#include "base/numbers.h"
#include "cardata/editor_texts.h"
#include "cardata/editor_view.h"
#include "cardata/fields.h"

namespace morvaine {

struct FactoryMark {
    bool differs = false;
    std::string factoryText;  // as the editor would show it: "1298.392", "FWD", "185"
    bool operator==(const FactoryMark&) const = default;
};
// By field index; nothing for a field the user does not see for this car (the rim widths, the XFG's front
// tyres) and for every field of a car that cannot be edited.
using FactoryMarks = std::array<std::optional<FactoryMark>, kFieldCount>;

FactoryMarks factoryMarks(std::int16_t carIndex, EditorView& view, NumberFormat fmt);

// The box that shows a field, for every field a mark can be given to.
std::optional<BoxRef> boxOfField(int field);

// What the editor's boxes show, as the marks last read it. Every change of a box is heard with the box it
// came from, so after a keystroke only that box is read again; a load or a command reads them all.
class ShownBoxes {
public:
    // `listText` is what a drop-down says: its item's text, or what was typed.
    using ListText = std::function<std::string(int list)>;
    void readAll(EditorView& view, const ListText& listText);
    // Reads `changed` alone once every box has been read; until then, all of them.
    void read(EditorView& view, const ListText& listText, BoxRef changed);
    // The texts and list positions as read, to work the marks out from.
    EditorTexts& texts() { return texts_; }
    std::string textOf(BoxRef box);

private:
    void readBox(EditorView& view, const ListText& listText, BoxRef box);
    EditorTexts texts_;
    std::array<std::string, kListCount> listTexts_{};
    bool readOnce_ = false;
};

}  // namespace morvaine
