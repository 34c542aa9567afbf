/*
 * Works out which boxes show something other than the factory car would. The factory table is
 * narrowed to the stored types and shown through showValues into an EditorTexts of its own, so
 * both sides have gone through the same units and rounding before factoryMarks compares them box
 * by box. ShownBoxes keeps a copy of the boxes' contents, filled whole once and then one box at a
 * time. The same two field tables and kLists drive the marks, the search from field to box and the
 * reading, so a field missing from all three gets no mark and no box.
 */
#include "factory/factory_marks.h"

#include "cardata/editor_texts.h"
#include "cardata/transfer.h"
#include "factory/factory_values.h"

namespace morvaine {

namespace {

// The fields shown in text boxes that a user sees (the rim widths' boxes are hidden).
constexpr FieldId kTextFields[] = {
    FieldId::Displacement, FieldId::Boost,    FieldId::GeneralPower, FieldId::PowerBandWidth,
    FieldId::PowerCurve,   FieldId::Redline,  FieldId::Revtime,      FieldId::Weight,
    FieldId::MaxGears,     FieldId::EnginePosFR, FieldId::EnginePosUD};
// Data_WHL(k) shows this field: the front set 0..2, the rear (or only) set 3..5.
constexpr FieldId kTyreFields[] = {FieldId::WheelsizeF, FieldId::TireProfileF, FieldId::RimDiameterF,
                                   FieldId::WheelsizeR, FieldId::TireProfileR, FieldId::RimDiameterR};

// The factory entries in the form the game stores them, as a load reads them back.
FieldValues storedFactoryValues(std::int16_t carIndex) {
    // Slots past the car's own field count keep their initial value; for the XFG these are the
    // ones after index 20.
    FieldValues values{};
    for (int i = 0; i < fieldCountOf(carIndex); ++i) {
        // Any index other than the XFG's and the XRG's falls through to the XRT table, so the
        // caller must turn away cars that cannot be edited first.
        const double entry = carIndex == kCarXFG ? kXfgFactory[static_cast<std::size_t>(i)]
                             : carIndex == kCarXRG ? kXrgFactory[static_cast<std::size_t>(i)]
                                                   : kXrtFactory[static_cast<std::size_t>(i)];
        values[static_cast<std::size_t>(i)] = kFields[static_cast<std::size_t>(i)].type == StoredType::Byte
                                                  ? Value(static_cast<std::uint8_t>(entry))
                                                  : Value(static_cast<float>(entry));
    }
    return values;
}

// Two box texts that stand for the same number are the same value; a text that is no number differs.
FactoryMark compareTexts(const std::string& shown, const std::string& factory, NumberFormat fmt) {
    // Exact equality is enough because both numbers come from texts already rounded for display:
    // the factory's 1298.3925 is shown as "1298.392", and a box with that text counts as
    // unchanged.
    const std::optional<double> a = parseNumber(shown, fmt);
    const std::optional<double> b = parseNumber(factory, fmt);
    return {!(a && b && *a == *b), factory};
}

}  // namespace

FactoryMarks factoryMarks(std::int16_t carIndex, EditorView& view, NumberFormat fmt) {
    FactoryMarks marks{};
    // A car without editable fields leaves here with every mark empty, before its index could pick
    // a wrong table.
    if (fieldCountOf(carIndex) == 0) return marks;
    EditorTexts factory;
    showValues(storedFactoryValues(carIndex), factory, fmt);

    for (FieldId text : kTextFields) {
        const int field = indexOf(text);
        marks[slotOf(text)] = compareTexts(view.fieldText(field), factory.fieldText(field), fmt);
    }
    for (int k = 0; k < kListCount; ++k) {
        const ListInfo& list = kLists[static_cast<std::size_t>(k)];
        // A negative position means that no item is selected; it must not index the items, so the
        // factory text is then empty.
        const int position = factory.listPosition(k);
        const std::string item = position >= 0 ? std::string(list.items[static_cast<std::size_t>(position)]) : std::string();
        // Lists are compared by position, not by text.
        marks[static_cast<std::size_t>(list.field)] = FactoryMark{view.listPosition(k) != position, item};
    }
    const int firstTyreBox = carIndex == kCarXFG ? 3 : 0;  // the XFG's front boxes are hidden
    for (int k = firstTyreBox; k < 6; ++k)
        marks[slotOf(kTyreFields[k])] = compareTexts(view.tyreText(k), factory.tyreText(k), fmt);
    return marks;
}

// The index in the result depends on the kind: the field itself for a text box, but the list's or
// tyre box's own number otherwise, so WheelsizeR gives tyre box 3. The loaded car plays no part
// here.
std::optional<BoxRef> boxOfField(int field) {
    for (FieldId f : kTextFields)
        if (indexOf(f) == field) return BoxRef{BoxKind::Text, field};
    for (int k = 0; k < kListCount; ++k)
        if (kLists[static_cast<std::size_t>(k)].field == field) return BoxRef{BoxKind::List, k};
    for (int k = 0; k < 6; ++k)
        if (indexOf(kTyreFields[k]) == field) return BoxRef{BoxKind::Tyre, k};
    return std::nullopt;
}

void ShownBoxes::readAll(EditorView& view, const ListText& listText) {
    for (FieldId text : kTextFields) readBox(view, listText, BoxRef{BoxKind::Text, indexOf(text)});
    for (int k = 0; k < kListCount; ++k) readBox(view, listText, BoxRef{BoxKind::List, k});
    for (int k = 0; k < 6; ++k) readBox(view, listText, BoxRef{BoxKind::Tyre, k});
    readOnce_ = true;
}

void ShownBoxes::read(EditorView& view, const ListText& listText, BoxRef changed) {
    // Reading one box before the first full read would leave the others empty in the copy.
    if (!readOnce_) return readAll(view, listText);
    readBox(view, listText, changed);
}

void ShownBoxes::readBox(EditorView& view, const ListText& listText, BoxRef box) {
    switch (box.kind) {
    case BoxKind::Text:
        texts_.setFieldText(box.index, view.fieldText(box.index));
        break;
    case BoxKind::List:
        texts_.setListPosition(box.index, view.listPosition(box.index));
        // The text is kept beside the position because a typed entry cannot be recovered from a
        // position.
        listTexts_.at(static_cast<std::size_t>(box.index)) = listText(box.index);
        break;
    case BoxKind::Tyre:
        texts_.setTyreText(box.index, view.tyreText(box.index));
        break;
    }
}

// Answers from the copy, so it is only as fresh as the last read of that box.
std::string ShownBoxes::textOf(BoxRef box) {
    switch (box.kind) {
    case BoxKind::Text:
        return texts_.fieldText(box.index);
    case BoxKind::List:
        return listTexts_.at(static_cast<std::size_t>(box.index));
    case BoxKind::Tyre:
        return texts_.tyreText(box.index);
    }
    return {};
}

}  // namespace morvaine
