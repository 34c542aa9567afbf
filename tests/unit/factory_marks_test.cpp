// Factory values at a glance: a field is marked when its box shows another value than a load of the
// factory car would, compared as the editor shows numbers, under either decimal separator.
#include <string>
#include <vector>

#include "car_transfer_fixture.h"
#include "factory/factory_marks.h"

namespace morvaine {
namespace {

using testing::CarTransferTest;
using testing::putCar;
using testing::RecordingView;

// The factory car as the game holds it after a restore: bytes and 32-bit floats.
testing::Raw factoryCar(std::int16_t car) {
    // Starts value-initialised, and carFields lists just the fields the car has, so for the XFG
    // slots 21 to 24 are left as they begin.
    testing::Raw raw{};
    for (const facts::FieldFact& f : testing::carFields(car))
        raw[static_cast<std::size_t>(f.field)] = f.isByte ? Value(f.storedByte()) : Value(f.storedFloat());
    return raw;
}

// One box changed after the load of the factory car (kind and index as BoxRef; nullptr: left as loaded),
// and what the mark of `field` must then be. Texts are written with '.', which the test swaps for the
// user's separator.
struct Edit {
    // Printed by SCOPED_TRACE when a check on this row fails.
    const char* what;
    std::int16_t car;
    BoxRef box;
    const char* typed;
    int field;
    bool differs;
    const char* factoryText;
};

// The number is the box's place in its own array, which need not be the field index: txt(11) is
// the box of field 11, but cmb(4) belongs to field 12 and whl(3) to field 17.
constexpr BoxRef txt(int i) { return {BoxKind::Text, i}; }
constexpr BoxRef cmb(int k) { return {BoxKind::List, k}; }
constexpr BoxRef whl(int k) { return {BoxKind::Tyre, k}; }

// The parameter is the user's decimal separator, so the whole edit table runs once for each one.
class FactoryMarksTest : public CarTransferTest, public ::testing::WithParamInterface<char> {};

TEST_P(FactoryMarksTest, MarkTheFieldsShownDifferentlyFromTheFactoryCar) {
    const char separator = GetParam();
    // Set before the first load, because the loaded box texts and the expected texts must use the
    // same separator.
    state.link.format = NumberFormat{separator};
    auto local = [separator](std::string text) {
        for (char& c : text)
            if (c == '.') c = separator;
        return text;
    };
    // Both sides are compared as numbers in their shown form. "1298.3920" equals the shown
    // "1298.392" and is not marked, while "1.0684519" is marked because the factory value shows as
    // "1.0685".
    const std::vector<Edit> edits = {
        {"displacement as loaded", kCarXFG, txt(2), nullptr, 2, false, "1298.392"},
        {"displacement with a trailing zero", kCarXFG, txt(2), "1298.3920", 2, false, "1298.392"},
        {"displacement a little less", kCarXFG, txt(2), "1298", 2, true, "1298.392"},
        {"weight as loaded", kCarXFG, txt(11), nullptr, 11, false, "10.96"},
        {"weight emptied", kCarXFG, txt(11), "", 11, true, "10.96"},
        {"engine position in full, not as shown", kCarXFG, txt(14), "1.0684519", 14, true, "1.0685"},
        {"drivetrain chosen", kCarXFG, cmb(4), "RWD", 12, true, "FWD"},
        {"cylinders typed as its item", kCarXFG, cmb(1), "4", 1, false, "4"},
        {"cylinders typed as no item", kCarXFG, cmb(1), "four", 1, true, "4"},
        {"the only tyre's width", kCarXFG, whl(3), "195", 17, true, "185"},
        {"the only rim", kCarXFG, whl(5), nullptr, 19, false, "15"},
        {"XR front profile", kCarXRG, whl(1), "50", 22, true, "55"},
        {"XR front width", kCarXRG, whl(0), nullptr, 21, false, "185"},
        {"XR power as loaded", kCarXRG, txt(5), nullptr, 5, false, "0.8543"},
        {"turbo off on the XRT", kCarXRT, cmb(2), "Off", 3, true, "On"},
        {"XRT boost", kCarXRT, txt(4), "0.8500", 4, false, "0.85"},
        {"XRT rear rim", kCarXRT, whl(5), "18", 19, true, "17"},
        {"XRT spokes", kCarXRT, cmb(5), nullptr, 16, false, "5"},
    };
    for (const Edit& e : edits) {
        SCOPED_TRACE(e.what);
        // A new view for each row, so that the edit of the row before can't add a second mark.
        view = RecordingView();
        loadFromGame(e.car, factoryCar(e.car));
        // nullptr skips the edit, but "" does not: the emptied weight box is a real edit and must
        // be marked.
        if (e.typed) {
            const std::string typed = local(e.typed);
            switch (e.box.kind) {
                case BoxKind::Text: view.fieldTexts[static_cast<std::size_t>(e.box.index)] = typed; break;
                case BoxKind::Tyre: view.tyres[static_cast<std::size_t>(e.box.index)] = typed; break;
                case BoxKind::List:
                    // With no item selected, the typed text is all there is to compare: "4" equals
                    // the factory item's text, "four" does not.
                    view.lists[static_cast<std::size_t>(e.box.index)] = -1;
                    view.listTyped[static_cast<std::size_t>(e.box.index)] = typed;
                    break;
            }
        }

        const FactoryMarks marks = factoryMarks(e.car, view, state.format());

        // ASSERT rather than EXPECT, since the next two lines dereference the mark.
        ASSERT_TRUE(marks[static_cast<std::size_t>(e.field)].has_value());
        EXPECT_EQ(marks[static_cast<std::size_t>(e.field)]->differs, e.differs);
        EXPECT_EQ(marks[static_cast<std::size_t>(e.field)]->factoryText, local(e.factoryText));
        for (int i = 0; i < kFieldCount; ++i) {
            // One edit may mark its own field alone. Fields without a mark, such as 21 to 24 on
            // the XFG, are passed over.
            if (i != e.field && marks[static_cast<std::size_t>(i)]) {
                EXPECT_FALSE(marks[static_cast<std::size_t>(i)]->differs) << "field " << i;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Separators, FactoryMarksTest, ::testing::Values('.', ','));

// Nothing is loaded or typed in this test: it looks at which fields have a mark, whatever the mark
// says.
TEST_F(CarTransferTest, FactoryMarksCoverOnlyTheFieldsTheUserSees) {
    const FactoryMarks xfg = factoryMarks(kCarXFG, view, state.format());
    // Field 20, the rim width, is among the XFG's 21 fields and still has no mark; 21 to 24 are
    // not fields of that car.
    for (int i : {20, 21, 22, 23, 24}) EXPECT_FALSE(xfg[static_cast<std::size_t>(i)].has_value()) << "field " << i;
    for (int i = 0; i < 20; ++i) EXPECT_TRUE(xfg[static_cast<std::size_t>(i)].has_value()) << "field " << i;
    const FactoryMarks xrt = factoryMarks(kCarXRT, view, state.format());
    for (int i : {21, 22, 23}) EXPECT_TRUE(xrt[static_cast<std::size_t>(i)].has_value()) << "field " << i;
    // These indices belong to no editable car, so the result must be empty in every slot instead
    // of failing.
    for (std::int16_t car : {0, 4, 18}) {
        const FactoryMarks none = factoryMarks(car, view, state.format());
        for (const auto& mark : none) EXPECT_FALSE(mark.has_value());
    }
}

}  // namespace
}  // namespace morvaine
