// Loading a car: raw values to displays, the pages prepared for the car, and unsupported cars.
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "car_transfer_fixture.h"

namespace morvaine {
namespace {

using testing::b;
using testing::CarTransferTest;
using testing::factoryLike;
using testing::firstSteps;
using testing::kDataInOrder;

// The three families of controls a field can land in: Txt is read from view.fieldTexts, Cmb from
// view.lists and Whl from view.tyres.
enum class Ctl { Txt, Cmb, Whl };

// One field's raw value and what its control must show. The field is a slot of DataValue while the
// index counts within the control's own family, so the two often differ: the turbo field is slot 3
// but list 2, and the rear tyre width is slot 17 but tyre box 3.
struct Shown {
    const char* what;
    int field;
    Value raw;
    Ctl control;
    int index;
    std::string expected;  // the text, or the list position in decimal
    char separator = '.';
};

// Each case changes one slot of an otherwise plausible car, so a wrong display or a message can
// only come from that slot.
class DataInShows : public CarTransferTest, public ::testing::WithParamInterface<Shown> {};

TEST_P(DataInShows, RawValueAsItsControlShowsIt) {
    const Shown& c = GetParam();
    // Must be set before the formatting: the separator decides both how a number is written and
    // how a text is parsed. With a comma, the text "0,205" has to be understood as a number before
    // it can become 205 mm.
    state.link.format.decimalSeparator = c.separator;
    const auto raw = factoryLike(kCarXRG);
    // The XRG has all 25 fields, front tyres included, so no slot is left empty unless the case
    // itself empties it.
    for (int i = 0; i < kFieldCount; ++i) state.fields.DataValue[i] = raw[i];
    state.fields.DataValue[c.field] = c.raw;

    DataIN_format(state, view);

    // A list position is turned into decimal text so that one string comparison serves all three
    // families; "-1" stands for a list with nothing selected.
    const std::string shown = c.control == Ctl::Txt   ? view.fieldTexts[c.index]
                              : c.control == Ctl::Whl ? view.tyres[c.index]
                                                      : std::to_string(view.lists[c.index]);
    EXPECT_EQ(shown, c.expected) << c.what;
    EXPECT_TRUE(dialogs.messages.empty()) << c.what;
    // The full order shows that no step was skipped, also where a list ends up with nothing
    // selected: position -1 is a valid outcome, not a failure.
    EXPECT_EQ(touched(), kDataInOrder) << c.what;
}

const float kNaN = std::numeric_limits<float>::quiet_NaN();

// Widths are metres times 1000 and profiles a fraction times 100. A rim is stored as a radius in
// metres and shown as a diameter in inches: 0.2 * 2 / 0.0254 = 15.748, shown as 15.75. List
// positions are the raw byte less an offset: 1 for cylinders and drivetrain (12 cylinders give
// position 11), 12 for turbo (13 gives 1, 11 gives -1), and none for engine type, car type and
// spokes.
INSTANTIATE_TEST_SUITE_P(Conversions, DataInShows, ::testing::Values(
    // 32-bit floats read from the game
    Shown{"displacement, 7 digits", 2, 1298.3925f, Ctl::Txt, 2, "1298.392"},
    Shown{"zero boost", 4, 0.0f, Ctl::Txt, 4, "0"},
    Shown{"large redline", 8, 1.0e9f, Ctl::Txt, 8, "1E+09"},
    Shown{"NaN from the game", 9, kNaN, Ctl::Txt, 9, "NaN"},
    Shown{"general power to 4 decimals", 5, 1.23456f, Ctl::Txt, 5, "1.2346"},
    Shown{"small general power", 5, 0.123456f, Ctl::Txt, 5, "0.1235"},
    // The float 0.12345f lies above the tie; its 7-digit text, which a preset keeps, is the tie itself, and
    // both are rounded as that text reads, so that a saved preset loads back as it was shown.
    Shown{"rounded as its 7-digit text reads", 7, 0.12345f, Ctl::Txt, 7, "0.1234"},
    Shown{"its text rounded alike", 7, Value("0.12345"), Ctl::Txt, 7, "0.1234"},
    Shown{"a 4-decimal box with fewer decimals in 7 digits", 14, 1234.5678f, Ctl::Txt, 14, "1234.568"},
    Shown{"engine position F/R", 14, 1.0684519f, Ctl::Txt, 14, "1.0685"},
    Shown{"engine position U/D", 15, 0.1071428955f, Ctl::Txt, 15, "0.1071"},
    Shown{"rear tyre width", 17, 0.205f, Ctl::Whl, 3, "205"},
    Shown{"front tyre width", 21, 0.205f, Ctl::Whl, 0, "205"},
    Shown{"rear profile", 18, 0.55f, Ctl::Whl, 4, "55"},
    Shown{"front profile", 22, 0.55f, Ctl::Whl, 1, "55"},
    Shown{"rear rim radius", 19, 0.1778f, Ctl::Whl, 5, "14"},
    Shown{"front rim radius", 23, 0.1778f, Ctl::Whl, 2, "14"},
    Shown{"rim of 16 inches", 19, 0.2032f, Ctl::Whl, 5, "16"},
    Shown{"rim to 2 decimals", 19, 0.2f, Ctl::Whl, 5, "15.75"},
    Shown{"rear rim width", 20, 0.17f, Ctl::Txt, 20, "0.17"},
    Shown{"front rim width", 24, 0.18f, Ctl::Txt, 24, "0.18"},
    Shown{"width of NaN", 17, kNaN, Ctl::Whl, 3, "NaN"},
    Shown{"decimal comma", 5, 1.23456f, Ctl::Txt, 5, "1,2346", ','},
    // bytes read from the game
    Shown{"max gears", 13, b(8), Ctl::Txt, 13, "8"},
    Shown{"byte 255", 13, b(255), Ctl::Txt, 13, "255"},
    Shown{"engine type V", 0, b(2), Ctl::Cmb, 0, "2"},
    Shown{"cylinders 0 selects nothing", 1, b(0), Ctl::Cmb, 1, "-1"},
    Shown{"12 cylinders", 1, b(12), Ctl::Cmb, 1, "11"},
    Shown{"turbo 11 selects nothing", 3, b(11), Ctl::Cmb, 2, "-1"},
    Shown{"turbo on", 3, b(13), Ctl::Cmb, 2, "1"},
    Shown{"car type 11", 10, b(11), Ctl::Cmb, 3, "11"},
    Shown{"drivetrain 0 selects nothing", 12, b(0), Ctl::Cmb, 4, "-1"},
    Shown{"all-wheel drive", 12, b(3), Ctl::Cmb, 4, "2"},
    Shown{"13 spokes", 16, b(13), Ctl::Cmb, 5, "13"},
    // texts, as a preset leaves them: shown unchanged, parsed where arithmetic needs a number
    Shown{"text shown unchanged", 2, Value("1298.3925"), Ctl::Txt, 2, "1298.3925"},
    Shown{"text that is no number, shown", 11, Value("heavy"), Ctl::Txt, 11, "heavy"},
    Shown{"text width", 17, Value("0.185"), Ctl::Whl, 3, "185"},
    Shown{"text profile", 18, Value("0.5"), Ctl::Whl, 4, "50"},
    Shown{"text rim", 19, Value("0.1905"), Ctl::Whl, 5, "15"},
    Shown{"text rounded", 5, Value("0.123456"), Ctl::Txt, 5, "0.1235"},
    Shown{"text list value", 3, Value("13"), Ctl::Cmb, 2, "1"},
    Shown{"text under decimal comma", 17, Value("0,205"), Ctl::Whl, 3, "205", ','},
    // slots never read
    Shown{"empty shows nothing", 24, Value(), Ctl::Txt, 24, ""},
    Shown{"empty width counts 0", 21, Value(), Ctl::Whl, 0, "0"},
    Shown{"empty rim counts 0", 23, Value(), Ctl::Whl, 2, "0"},
    Shown{"empty rounded counts 0", 15, Value(), Ctl::Txt, 15, "0"},
    Shown{"empty list value counts 0", 0, Value(), Ctl::Cmb, 0, "0"},
    // other kinds multiply as the exact numbers they are
    Shown{"16-bit width", 17, Value(std::int16_t{2}), Ctl::Whl, 3, "2000"},
    Shown{"byte profile", 18, b(1), Ctl::Whl, 4, "100"},
    Shown{"32-bit width", 17, Value(std::int32_t{100000}), Ctl::Whl, 3, "100000000"},
    Shown{"64-bit width", 17, Value(0.185), Ctl::Whl, 3, "185"},
    Shown{"64-bit rim", 19, Value(0.2032), Ctl::Whl, 5, "16"}));

// A raw value that one step of the formatting cannot take; the steps before that one still succeed
// with it.
struct Fails {
    const char* what;
    int field;
    Value raw;
    std::size_t failingStep;  // 1-based, in the order of kDataInOrder
};

class DataInFails : public CarTransferTest, public ::testing::WithParamInterface<Fails> {};

// A failure is reported by one message and ends the formatting there. What earlier steps showed
// stays shown, so the controls touched are exactly the steps before the failing one.
TEST_P(DataInFails, StopsAtTheFailingStepAndLeavesTheRest) {
    const Fails& c = GetParam();
    const auto raw = factoryLike(kCarXRG);
    for (int i = 0; i < kFieldCount; ++i) state.fields.DataValue[i] = raw[i];
    state.fields.DataValue[c.field] = c.raw;

    DataIN_format(state, view);

    EXPECT_EQ(dialogs.texts(), std::vector<std::string>{"Error: DataIN.Format"}) << c.what;
    // at() throws on an empty list, so a run without any message fails the test here instead of
    // reading past the end.
    EXPECT_EQ(dialogs.messages.at(0).title, "Morvaine");
    EXPECT_EQ(touched(), firstSteps(c.failingStep - 1)) << c.what;
}

// Steps 12 to 17 set the lists, and each fails when the position falls below -1 or past the last
// item: 13 cylinders would be position 12 where 11 is the last, and turbo 0 would be position -12.
// Two cases leave the 16-bit range instead: "99999" does not fit it, and -32768 less 12 drops out
// of it. The tyre boxes start at step 18 and the rounded texts come after them.
INSTANTIATE_TEST_SUITE_P(Failures, DataInFails, ::testing::Values(
    Fails{"engine type 3", 0, b(3), 12},
    Fails{"engine type not a number", 0, Value("inline"), 12},
    Fails{"engine type NaN", 0, Value(std::numeric_limits<float>::quiet_NaN()), 12},
    Fails{"13 cylinders", 1, b(13), 13},
    Fails{"cylinders beyond 16 bits", 1, Value("99999"), 13},
    Fails{"turbo 0", 3, b(0), 14},
    Fails{"turbo offset overflows", 3, Value(std::int16_t{-32768}), 14},
    Fails{"car type 12", 10, b(12), 15},
    Fails{"drivetrain 4", 12, b(4), 16},
    Fails{"spokes 14", 16, b(14), 17},
    Fails{"front width not a number", 21, Value("wide"), 18},
    Fails{"rear rim not a number", 19, Value("x"), 24},
    // shown unchanged at step 3, then the rounding needs its number
    Fails{"general power not a number", 5, Value("x"), 26},
    Fails{"engine height not a number", 15, Value("up"), 29}));

// Without the game every field reads as zero. The eleven texts show "0", engine type 0 is position
// 0 and cylinders 0 is position -1, both accepted. Turbo 0 is position -12, which fails at step
// 14, so 13 steps are done.
TEST_F(CarTransferTest, LoadWithoutTheGameStopsAtTheTurboList) {
    state.car.CARindex = kCarXFG;
    game.windowPresent = false;

    dataLOAD(state, view);

    for (int field : {2, 4, 5, 6, 7, 8, 9, 11, 13, 14, 15}) EXPECT_EQ(view.fieldTexts[field], "0") << field;
    EXPECT_EQ(view.lists[0], 0);
    EXPECT_EQ(view.lists[1], -1);
    EXPECT_EQ(dialogs.texts(), std::vector<std::string>{"Error: DataIN.Format"});
    EXPECT_EQ(touched(), firstSteps(13));
    // Stops the test when there are fewer than two calls, since size() - 2 is unsigned and would
    // wrap around to a huge index.
    ASSERT_GE(view.calls.size(), 2u);
    // Apply is disabled and the graph redrawn even though the formatting failed, and in this
    // order, as the last two calls.
    EXPECT_EQ(view.calls[view.calls.size() - 2], "apply off");
    EXPECT_EQ(view.calls.back(), "graph");
    EXPECT_FALSE(view.applyEnabled);
}

// What the view must hold after a car was loaded from the game. The texts name only the boxes
// worth checking; the tyres and the lists are compared whole.
struct CarLoad {
    std::int16_t car;
    const char* rearCaption;
    bool frontTyres;
    int picture;
    std::vector<std::pair<int, std::string>> texts;  // Data_txt
    // Front width, profile and rim first, then the same three for the rear.
    std::vector<std::string> tyres;                  // Data_WHL 0..5
    std::vector<int> lists;                          // Data_cmb 0..5
};

class LoadsFromGame : public CarTransferTest, public ::testing::WithParamInterface<CarLoad> {};

TEST_P(LoadsFromGame, PreparesThePagesReadsEveryFieldAndShowsIt) {
    const CarLoad& c = GetParam();
    const Value kept(0.25f);  // fields beyond the car's own are left alone
    for (int i = 0; i < kTableSlots; ++i) state.fields.DataValue[i] = kept;
    // Caption and visibility start out different from what is expected, so they only match if the
    // load really sets them.
    view.rearCaption = "";
    view.frontTyresVisible = !c.frontTyres;

    loadFromGame(c.car);

    EXPECT_TRUE(view.pageVisible[0]);
    EXPECT_EQ(view.frontTyresVisible, c.frontTyres);
    EXPECT_EQ(view.rearCaption, c.rearCaption);
    EXPECT_EQ(view.picture, c.picture);
    const int count = static_cast<int>(testing::carFields(c.car).size());
    // The car's fields lie within a few kilobytes: one open of the game, one read of that span.
    EXPECT_EQ(game.opens, 1);
    EXPECT_EQ(game.reads, 1);
    EXPECT_EQ(game.openHandles, 0);
    const auto raw = factoryLike(c.car);
    // Runs over the whole table, not just the car's fields, to catch a load that writes beyond
    // them.
    for (int i = 0; i < kTableSlots; ++i) {
        EXPECT_EQ(state.fields.DataValue[i], i < count ? raw[i] : kept) << "slot " << i;
        if (i < count) {
            EXPECT_EQ(state.fields.DataAddr[i], testing::fieldAddress(c.car, i)) << "slot " << i;
        }
    }
    for (const auto& [field, text] : c.texts) EXPECT_EQ(view.fieldTexts[field], text) << "Data_txt " << field;
    EXPECT_EQ(std::vector<std::string>(view.tyres.begin(), view.tyres.end()), c.tyres);
    EXPECT_EQ(std::vector<int>(view.lists.begin(), view.lists.end()), c.lists);
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(touched(), kDataInOrder);
    ASSERT_GE(view.calls.size(), 2u);
    EXPECT_EQ(view.calls[view.calls.size() - 2], "apply off");
    EXPECT_EQ(view.calls.back(), "graph");
    EXPECT_FALSE(view.applyEnabled);
}

// The XFG has 21 fields, so slots 21 to 24 keep the 0.25 put there before the load. Its hidden
// front boxes are still formatted from that: 250 mm, 25 per cent, 0.25 * 2 / 0.0254 = 19.69 inches
// and a rim width of 0.25.
INSTANTIATE_TEST_SUITE_P(Cars, LoadsFromGame, ::testing::Values(
    CarLoad{kCarXFG, "Tire", false, kPictureXFG,
            {{2, "1298.392"}, {5, "0.86"}, {11, "942"}, {13, "7"}, {14, "1.0685"}, {15, "0.1071"}, {20, "0.17"},
             {24, "0.25"}},
            {"250", "25", "19.69", "185", "60", "14"}, {0, 3, 0, 2, 1, 4}},
    CarLoad{kCarXRG, "Tire Rear", true, kPictureXR,
            {{2, "1998"}, {5, "0.86"}, {14, "1.1714"}, {15, "0.458"}, {20, "0.19"}, {24, "0.18"}},
            {"195", "55", "15", "205", "55", "15"}, {0, 3, 0, 2, 0, 4}},
    CarLoad{kCarXRT, "Tire Rear", true, kPictureXR,
            {{2, "1998"}, {4, "0.45"}, {20, "0.19"}, {24, "0.18"}},
            {"195", "55", "15", "205", "55", "15"}, {0, 3, 1, 1, 0, 4}}));

// The XR GT's fields lie on both sides of a page boundary. When the second page cannot be read, the one
// read of the whole span fails; every field on the first page is still got, and those on the second read
// as zeros, as reading each field on its own gives. With both pages unreadable nothing is got, and nothing
// is left open.
TEST_F(CarTransferTest, AFieldOnAReadablePageIsGotWhenAnotherPageOfTheSpanCannotBeRead) {
    constexpr std::uint32_t kSecondPage = 0x552000;  // fields 0..12 lie below it, 13..24 above
    const auto raw = factoryLike(kCarXRG);
    struct Case {
        const char* what;
        bool firstReadable, secondReadable;
    };
    for (const Case& c : {Case{"the second page unreadable", true, false}, Case{"the first page unreadable", false, true},
                          Case{"both pages unreadable", false, false}}) {
        SCOPED_TRACE(c.what);
        // A fresh game for each case drops the unreadable ranges of the case before and sets the
        // counter of opens back to zero.
        game = testing::FakeGame{};
        if (!c.firstReadable) game.unreadable.push_back({kSecondPage - 0x1000, kSecondPage});
        if (!c.secondReadable) game.unreadable.push_back({kSecondPage, kSecondPage + 0x1000});
        // Only the slots are checked afterwards, not messages or controls: with the first page
        // unreadable the turbo field is 0, which the turbo list does not accept.
        loadFromGame(kCarXRG, raw);
        for (int i = 0; i < kFieldCount; ++i) {
            const bool readable = testing::fieldAddress(kCarXRG, i) < kSecondPage ? c.firstReadable : c.secondReadable;
            // The zero has the kind of the field it replaces, a float or a byte, as an unread
            // field keeps its type.
            const Value zero = raw[i].getIf<float>() ? Value(0.0f) : Value(std::uint8_t{0});
            EXPECT_EQ(state.fields.DataValue[i], readable ? raw[i] : zero) << "field " << i;
        }
        // Reading the fields one by one after the failed span uses the same open of the game.
        EXPECT_EQ(game.opens, 1);
        EXPECT_EQ(game.openHandles, 0);
    }
}

TEST_F(CarTransferTest, UnsupportedCarReadsNothingAndHidesThePages) {
    // A different value in each slot, so that any slot overwritten or moved shows in the
    // comparison.
    for (int i = 0; i < kTableSlots; ++i) state.fields.DataValue[i] = Value(static_cast<float>(i));
    const auto before = state.fields.DataValue;
    // Pages must be visible beforehand, or hiding them would prove nothing.
    view.pageVisible[0] = view.pageVisible[2] = true;
    state.car.CARindex = 4;

    dataLOAD(state, view);

    // The car is turned down before the game is even looked for.
    EXPECT_EQ(game.lookups, 0);
    EXPECT_EQ(game.reads, 0);
    EXPECT_EQ(state.fields.DataValue, before);
    EXPECT_FALSE(view.anyPageVisible());
    EXPECT_EQ(view.status, "Unsupported car !");
    EXPECT_EQ(view.calls, (std::vector<std::string>{"hide pages", "apply off", "graph"}));
}

// CARindex keeps its starting value here. Unlike an unsupported car, having no car neither hides
// pages nor replaces the status, so the search text stays up.
TEST_F(CarTransferTest, NoCarOnlyDisablesApplyAndRedrawsTheGraph) {
    view.status = "Searching for car...";
    view.applyEnabled = true;

    dataLOAD(state, view);

    EXPECT_EQ(game.lookups, 0);
    EXPECT_EQ(view.status, "Searching for car...");
    EXPECT_EQ(view.calls, (std::vector<std::string>{"apply off", "graph"}));
}

}  // namespace
}  // namespace morvaine
