// Applying edits: displays to raw values, the car-type writes, the field writes in index order, and the
// read-back.
#include <algorithm>
#include <cstring>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "car_transfer_fixture.h"
#include "cardata/car_types.h"
#include "factory/factory_values.h"
#include "support/field_indices.h"

namespace morvaine {
namespace {

using testing::CarTransferTest;
using testing::FakeGame;
using testing::floatBytes;
using testing::factoryLike;
using testing::fieldAddress;
using testing::kBoost;
using testing::kDisplacement;
using testing::kEnginePosY;
using testing::kGeneralPower;
using testing::kMaxGears;
using testing::kTurbo;
using testing::kWeight;

class ApplyTest : public CarTransferTest {
protected:
    // Loads the car and forgets what the load did, so that only the Apply's own effects remain.
    void loadAndForget(std::int16_t car, const testing::Raw& raw) {
        loadFromGame(car, raw);
        game.writes.clear();
        view.calls.clear();
        dialogs.messages.clear();
        view.focused.reset();
    }
    void loadAndForget(std::int16_t car) { loadAndForget(car, factoryLike(car)); }

    std::vector<std::uint32_t> writtenAddresses() const {
        std::vector<std::uint32_t> out;
        for (const auto& w : game.writes) out.push_back(w.address);
        return out;
    }
    int writesAt(std::uint32_t address) const {
        int n = 0;
        for (const auto& w : game.writes) n += w.address == address;
        return n;
    }
    std::uint32_t addressOf(int field) const {
        return static_cast<std::uint32_t>(fieldAddress(state.car.CARindex, field));
    }
};

TEST_F(ApplyTest, CarTypeRecordsGetTheirNineValues) {
    loadAndForget(kCarXFG);

    TYPEwrite(state.link);

    std::vector<FakeGame::Write> expected;
    for (const testing::CarTypeValue& t : testing::kCarTypeValues)
        expected.push_back({t.address, t.isByte ? std::vector<std::uint8_t>{static_cast<std::uint8_t>(t.applied)}
                                                : floatBytes(t.applied)});
    EXPECT_EQ(game.writes, expected);
    // As the game stores them: 1000.0 and 12000.0 as little-endian 32-bit floats.
    EXPECT_EQ(game.writes[5].bytes, (std::vector<std::uint8_t>{0x00, 0x00, 0x7A, 0x44}));
    EXPECT_EQ(game.writes[2].bytes, (std::vector<std::uint8_t>{0x00, 0x80, 0x3B, 0x46}));
}

class ApplyWritesInOrder : public ApplyTest, public ::testing::WithParamInterface<std::int16_t> {};

TEST_P(ApplyWritesInOrder, CarTypesThenEveryFieldByIndex) {
    const std::int16_t car = GetParam();
    loadAndForget(car);

    Apply_btn_Click(state, view);

    std::vector<std::uint32_t> expected;
    for (const testing::CarTypeValue& t : testing::kCarTypeValues) expected.push_back(t.address);
    for (const facts::FieldFact& f : testing::carFields(car)) expected.push_back(f.address);
    EXPECT_EQ(writtenAddresses(), expected);
    ASSERT_EQ(game.writes.size(), expected.size());
    for (const facts::FieldFact& f : testing::carFields(car))
        EXPECT_EQ(game.writes[static_cast<std::size_t>(9 + f.field)].bytes.size(), f.size()) << "field " << f.field;
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(game.openHandles, 0);
}

INSTANTIATE_TEST_SUITE_P(Cars, ApplyWritesInOrder, ::testing::Values(kCarXFG, kCarXRG, kCarXRT));

TEST_F(ApplyTest, UnsupportedCarGetsTheCarTypeWritesOnly) {
    loadAndForget(kCarXRG);
    state.car.CARindex = 8;

    Apply_btn_Click(state, view);

    EXPECT_EQ(game.writes.size(), std::size(testing::kCarTypeValues));
    EXPECT_EQ(view.status, "Unsupported car !");
    EXPECT_EQ(state.fields.DataValue[kWeight], Value("942"));  // the editor's values were still taken
}

constexpr BoxRef txt(int i) { return {BoxKind::Text, i}; }
constexpr BoxRef cmb(int k) { return {BoxKind::List, k}; }
constexpr BoxRef whl(int k) { return {BoxKind::Tyre, k}; }

struct TyreSet {
    const char* width;
    const char* profile;
    const char* rim;
    float expected[4];  // width, profile, rim radius, rim width, as the game stores them
    char separator = '.';
};

class TyreBoxes : public ApplyTest, public ::testing::WithParamInterface<TyreSet> {};

TEST_P(TyreBoxes, BecomeMetresAndFractions) {
    const TyreSet& c = GetParam();
    state.link.format.decimalSeparator = c.separator;
    loadAndForget(kCarXRG);
    for (int set : {0, 3}) {
        view.tyres[set] = c.width;
        view.tyres[set + 1] = c.profile;
        view.tyres[set + 2] = c.rim;
    }

    Apply_btn_Click(state, view);

    EXPECT_TRUE(dialogs.messages.empty());
    for (int first : {17, 21})
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(game.floatAt(addressOf(first + k)), c.expected[k]) << "field " << first + k;
}

INSTANTIATE_TEST_SUITE_P(Tyres, TyreBoxes, ::testing::Values(
    TyreSet{"185", "50", "15", {0.185f, 0.5f, 0.1905f, 0.17f}},
    TyreSet{"205", "55", "16", {0.205f, 0.55f, 0.2032f, 0.19f}},
    TyreSet{" 187,5 ", "45", "17", {0.1875f, 0.45f, 0.2159f, 0.1725f}, ','},
    TyreSet{"15", "0", "0", {0.015f, 0.0f, 0.0f, 0.0f}}));

struct ByteEdit {
    const char* text;
    std::optional<int> written;  // nothing: no byte holds it, and the Apply writes nothing at all
};

class MaxGearsBox : public ApplyTest, public ::testing::WithParamInterface<ByteEdit> {};

TEST_P(MaxGearsBox, IsRoundedHalfToEvenOrRefusedAlone) {
    const ByteEdit& c = GetParam();
    loadAndForget(kCarXRG);
    view.fieldTexts[kMaxGears] = c.text;

    Apply_btn_Click(state, view);

    if (c.written) {
        EXPECT_TRUE(dialogs.messages.empty());
        EXPECT_EQ(game.byteAt(addressOf(13)), *c.written);
        EXPECT_EQ(game.writes.size(), 9u + kFieldCount);
    } else {
        EXPECT_EQ(dialogs.texts(), std::vector<std::string>{"Error: LFSapi.WriteANY"});
        EXPECT_TRUE(game.writes.empty());
        EXPECT_EQ(view.fieldTexts[kMaxGears], c.text);
        EXPECT_EQ(view.focused, txt(13));
    }
}

INSTANTIATE_TEST_SUITE_P(Gears, MaxGearsBox, ::testing::Values(
    ByteEdit{"7.5", 8}, ByteEdit{"6.5", 6}, ByteEdit{"8", 8}, ByteEdit{"0", 0}, ByteEdit{"255", 255},
    ByteEdit{"256", std::nullopt}, ByteEdit{"-1", std::nullopt}));

struct ListChoice {
    int list;
    const char* item;
    int field;
    int written;
};

class ListChoices : public ApplyTest, public ::testing::WithParamInterface<ListChoice> {};

TEST_P(ListChoices, WriteThePositionPlusTheListOffset) {
    const ListChoice& c = GetParam();
    loadAndForget(kCarXRG);
    const auto& items = kLists[c.list].items;
    int position = -1;
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i] == c.item) position = static_cast<int>(i);
    ASSERT_GE(position, 0);
    view.lists[c.list] = position;

    Apply_btn_Click(state, view);

    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(game.byteAt(addressOf(c.field)), c.written);
}

INSTANTIATE_TEST_SUITE_P(Lists, ListChoices, ::testing::Values(
    ListChoice{2, "On", 3, 13}, ListChoice{2, "Off", 3, 12}, ListChoice{4, "AWD", 12, 3},
    ListChoice{4, "RWD", 12, 1}, ListChoice{1, "12", 1, 12}, ListChoice{1, "1", 1, 1},
    ListChoice{3, "11- FSAE", 10, 11}, ListChoice{3, "0- Bike", 10, 0}, ListChoice{5, "13", 16, 13},
    ListChoice{0, "V", 0, 2}));

class ListWithoutSelection : public ApplyTest, public ::testing::WithParamInterface<int> {};

TEST_P(ListWithoutSelection, KeepsTheGamesValue) {
    const int list = GetParam();
    const int field = kLists[list].field;
    auto raw = factoryLike(kCarXRT);
    loadAndForget(kCarXRT, raw);
    view.lists[list] = -1;
    view.listTyped[list] = "typed";

    Apply_btn_Click(state, view);

    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(writesAt(addressOf(field)), 1);
    EXPECT_EQ(Value(game.byteAt(addressOf(field))), raw[field]);
}

INSTANTIATE_TEST_SUITE_P(Lists, ListWithoutSelection, ::testing::Range(0, kListCount));

struct OutFailure {
    const char* what;
    void (*edit)(testing::RecordingView&);
    BoxRef reported;  // the first box in the order of the steps that cannot be taken
};

class ApplyCannotTakeABox : public ApplyTest, public ::testing::WithParamInterface<OutFailure> {};

// All or nothing: not one byte reaches the game, the car-type records included, the user's texts stay as
// typed with Apply still enabled, and the box at fault has the focus.
TEST_P(ApplyCannotTakeABox, WritesNothingAndPointsAtTheBox) {
    const OutFailure& c = GetParam();
    loadAndForget(kCarXRG);
    const auto loaded = state.fields.DataValue;
    view.fieldTexts[kWeight] = "1000";  // an edit that must not be lost
    view.tyres[3] = "225";
    c.edit(view);
    view.applyEnabled = true;
    const testing::RecordingView typed = view;

    Apply_btn_Click(state, view);

    EXPECT_EQ(dialogs.texts(), std::vector<std::string>{"Error: DataOUT.Format"});
    EXPECT_TRUE(game.writes.empty());
    EXPECT_EQ(state.fields.DataValue, loaded);
    EXPECT_EQ(view.fieldTexts, typed.fieldTexts);
    EXPECT_EQ(view.tyres, typed.tyres);
    EXPECT_EQ(view.lists, typed.lists);
    EXPECT_TRUE(view.applyEnabled);
    EXPECT_EQ(view.focused, c.reported);
    EXPECT_EQ(view.graphRedraws, typed.graphRedraws);  // no reload either
}


INSTANTIATE_TEST_SUITE_P(Failures, ApplyCannotTakeABox, ::testing::Values(
    OutFailure{"displacement with a unit", [](testing::RecordingView& v) { v.fieldTexts[kDisplacement] = "2000cc"; }, txt(kDisplacement)},
    OutFailure{"weight emptied", [](testing::RecordingView& v) { v.fieldTexts[kWeight] = ""; }, txt(kWeight)},
    OutFailure{"gears in words", [](testing::RecordingView& v) { v.fieldTexts[kMaxGears] = "six"; }, txt(kMaxGears)},
    OutFailure{"position a sign alone", [](testing::RecordingView& v) { v.fieldTexts[kEnginePosY] = "-"; }, txt(kEnginePosY)},
    OutFailure{"turbo offset overflows", [](testing::RecordingView& v) { v.lists[2] = 32767; }, cmb(2)},
    OutFailure{"empty front width", [](testing::RecordingView& v) { v.tyres[0] = ""; }, whl(0)},
    OutFailure{"front profile with letters", [](testing::RecordingView& v) { v.tyres[1] = "5o"; }, whl(1)},
    OutFailure{"front rim separator alone", [](testing::RecordingView& v) { v.tyres[2] = "."; }, whl(2)},
    OutFailure{"rear width sign alone", [](testing::RecordingView& v) { v.tyres[3] = "-"; }, whl(3)},
    OutFailure{"bad rear profile", [](testing::RecordingView& v) { v.tyres[4] = "x"; }, whl(4)},
    OutFailure{"rear rim overflows", [](testing::RecordingView& v) { v.tyres[5] = "1E308"; }, whl(5)},
    OutFailure{"the first of two in the order of the steps",
               [](testing::RecordingView& v) { v.tyres[0] = ""; v.fieldTexts[kMaxGears] = "x"; }, txt(kMaxGears)}));

// A position plus its offset is worked out in 16 bits: up to the end of that range it is a number, which
// the byte field cannot store; past it, no number at all.
TEST_F(ApplyTest, ListOffsetUpToTheEndOf16Bits) {
    struct Case { int position; const char* message; };
    for (const Case& c : {Case{32755, "Error: LFSapi.WriteANY"}, Case{32756, "Error: DataOUT.Format"}}) {
        SCOPED_TRACE(c.position);
        loadAndForget(kCarXRG);
        const FieldValues before = state.fields.DataValue;
        view.lists[2] = c.position;

        EXPECT_FALSE(DataOUT_format(state, view));

        EXPECT_EQ(dialogs.texts(), std::vector<std::string>{c.message});
        EXPECT_EQ(state.fields.DataValue, before);
        EXPECT_EQ(view.focused, cmb(2));
    }
}

TEST_F(ApplyTest, XfgFrontTyreBoxesChangeNothing) {
    loadFromGame(kCarXRG);  // leaves the XRG's front tyre addresses in DataAddr 21..24
    loadAndForget(kCarXFG);
    Apply_btn_Click(state, view);
    const auto untouched = game.writes;

    game.writes.clear();
    view.tyres[0] = "315";
    view.tyres[1] = "thirty";  // hidden from the user, so it cannot stop the Apply either
    view.tyres[2] = "";
    Apply_btn_Click(state, view);

    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(game.writes, untouched);
    for (int i = 21; i <= 24; ++i) EXPECT_EQ(writesAt(fieldAddress(kCarXRG, i)), 0) << "field " << i;
}

TEST_F(ApplyTest, RoundedDisplaysAreWrittenBackRounded) {
    auto raw = factoryLike(kCarXFG);
    raw[5] = 0.123456f;
    raw[7] = 0.98765f;
    loadAndForget(kCarXFG, raw);

    Apply_btn_Click(state, view);

    EXPECT_EQ(game.floatAt(addressOf(5)), 0.1235f);
    EXPECT_EQ(game.floatAt(addressOf(7)), 0.9876f);
    EXPECT_EQ(game.floatAt(addressOf(14)), 1.0685f);
    EXPECT_EQ(state.fields.DataValue[kGeneralPower], Value(0.1235f));
}

// A text box's number reaches the game as the bytes its field stores, whichever way it is spelled: either
// decimal separator, an exponent, blanks around it, the ends of a byte and of the float range, and a
// number between two floats (rounded to the even one). The bytes are worked out by hand, little-endian.
struct TypedNumber {
    int field;
    const char* text;
    char separator;
    std::vector<std::uint8_t> bytes;
};

class TypedNumbers : public ApplyTest, public ::testing::WithParamInterface<TypedNumber> {};

TEST_P(TypedNumbers, ReachTheGameAsTheBytesTheirFieldStores) {
    const TypedNumber& c = GetParam();
    state.link.format.decimalSeparator = c.separator;
    loadAndForget(kCarXRT);
    view.fieldTexts[static_cast<std::size_t>(c.field)] = c.text;

    Apply_btn_Click(state, view);

    EXPECT_TRUE(dialogs.messages.empty());
    std::vector<std::uint8_t> written;
    for (const auto& w : game.writes)
        if (w.address == addressOf(c.field)) written = w.bytes;
    EXPECT_EQ(written, c.bytes);
}

INSTANTIATE_TEST_SUITE_P(Spellings, TypedNumbers, ::testing::Values(
    TypedNumber{kWeight, "1500", '.', {0x00, 0x80, 0xBB, 0x44}},
    TypedNumber{kWeight, "1,5E3", ',', {0x00, 0x80, 0xBB, 0x44}},
    TypedNumber{kWeight, "1298.3925", '.', {0x8F, 0x4C, 0xA2, 0x44}},
    TypedNumber{kWeight, "3.4028235E+38", '.', {0xFF, 0xFF, 0x7F, 0x7F}},
    TypedNumber{kWeight, "16777217", '.', {0x00, 0x00, 0x80, 0x4B}},
    TypedNumber{kBoost, "-2.5e-1", '.', {0x00, 0x00, 0x80, 0xBE}},
    TypedNumber{kBoost, " 0,1 ", ',', {0xCD, 0xCC, 0xCC, 0x3D}},
    TypedNumber{kGeneralPower, "0.1234", '.', {0x24, 0xB9, 0xFC, 0x3D}},
    TypedNumber{kMaxGears, "2.55E2", '.', {0xFF}},
    TypedNumber{kMaxGears, "2,545E2", ',', {0xFE}},
    TypedNumber{kMaxGears, "0.5", '.', {0x00}},
    TypedNumber{kMaxGears, "1.5", '.', {0x02}},
    TypedNumber{kMaxGears, "+7", '.', {0x07}}));

TEST_F(ApplyTest, AfterApplyTheEditorHoldsWhatTheGameHolds) {
    loadAndForget(kCarXFG);
    view.fieldTexts[kWeight] = "1000.5";
    view.lists[2] = 1;

    Apply_btn_Click(state, view);

    EXPECT_EQ(state.fields.DataValue[kWeight], Value(1000.5f));
    EXPECT_EQ(state.fields.DataValue[kTurbo], Value(std::uint8_t{13}));
    EXPECT_EQ(view.fieldTexts[kWeight], "1000.5");
    EXPECT_FALSE(view.applyEnabled);
    // The reload is the last thing Apply does, and it ends with "apply off" and the graph.
    ASSERT_FALSE(view.loads.empty());
    EXPECT_EQ(view.loads.back().end, view.calls.size());
    ASSERT_GE(view.calls.size(), 2u);
    EXPECT_EQ(std::vector<std::string>(view.calls.end() - 2, view.calls.end()),
              (std::vector<std::string>{"apply off", "graph"}));
}

// A game restarted since the car was read -- under another process id, or under the same one, which
// Windows hands out again: the new process receives nothing the editor did not read from it, the user
// hears of it once rather than once per field, and the editor shows what the game now holds.
TEST_F(ApplyTest, GameRestartedSinceTheLoadGetsNothingAndTheEditorShowsItsValues) {
    struct Case { const char* what; ProcessId pid; ProcessStart started; };
    for (const Case& c : {Case{"another id", 5151, 1000}, Case{"the same id, started later", 4242, 2000}}) {
        SCOPED_TRACE(c.what);
        game.pid = 4242;
        game.started = 1000;
        loadAndForget(kCarXRG);
        view.fieldTexts[kWeight] = "1000";
        view.applyEnabled = true;
        game.pid = c.pid;
        game.started = c.started;
        game.putFloat(addressOf(11), 20.5f);

        Apply_btn_Click(state, view);

        EXPECT_EQ(dialogs.texts(), std::vector<std::string>{"Error: LFSapi.WriteANY"});
        EXPECT_TRUE(game.writes.empty());
        EXPECT_EQ(view.fieldTexts[kWeight], "20.5");
        EXPECT_EQ(state.link.LFSpid, c.pid);
        EXPECT_EQ(state.link.LFSstart, c.started);
        EXPECT_FALSE(view.applyEnabled);
    }
}

// With the game closed there is nothing to reload from: the user hears once that nothing was written, and
// the typed texts stay with Apply enabled, as any interruption leaves them, instead of zeros from no game.
TEST_F(ApplyTest, WithTheGameClosedTheTypedTextsStayAndApplyStaysEnabled) {
    loadAndForget(kCarXRG);
    view.fieldTexts[kWeight] = "1000";
    view.tyres[3] = "240";
    view.lists[2] = 1;
    view.applyEnabled = true;
    game.windowPresent = false;

    Apply_btn_Click(state, view);

    EXPECT_EQ(dialogs.texts(), std::vector<std::string>{"Error: LFSapi.WriteANY"});
    EXPECT_TRUE(game.writes.empty());
    EXPECT_EQ(view.fieldTexts[kWeight], "1000");
    EXPECT_EQ(view.tyres[3], "240");
    EXPECT_EQ(view.lists[2], 1);
    EXPECT_TRUE(view.applyEnabled);

    // The game is back (a new process): the poll loads it, and an Apply then writes as usual.
    game.windowPresent = true;
    game.started = 3000;
    dialogs.messages.clear();
    loadAndForget(kCarXRG);
    view.fieldTexts[kWeight] = "1000";
    Apply_btn_Click(state, view);
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(game.floatAt(addressOf(11)), 1000.0f);
}

// The game restarted as administrator refuses to be opened. Every write command says once that nothing was
// written, and the editor keeps the texts as typed instead of the zeros a read of that process leaves --
// whether the link still names the old process or a read has already found the new one.
TEST_F(ApplyTest, AGameThatRefusesToBeOpenedGetsNothingAndTheEditorKeepsItsTexts) {
    struct Command {
        const char* what;
        void (*click)(EditorState&, EditorView&);
    };
    const Command commands[] = {
        {"Apply", Apply_btn_Click},
        {"Default Selected Car", DefCar_btn_Click},
        {"Default All Cars", DefAll_btn_Click},
    };
    for (const Command& c : commands) {
        for (const bool linkMoved : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (linkMoved ? ", the link at the new process" : ", the link at the old"));
            game.pid = 4242;
            game.started = 1000;
            game.refusal = OpenRefusal::None;
            loadAndForget(kCarXRG);
            view.fieldTexts[kWeight] = "1234.5";
            view.tyres[3] = "240";
            view.applyEnabled = true;
            game.pid = 5151;
            game.started = 2000;
            game.refusal = OpenRefusal::AccessDenied;
            if (linkMoved) {
                state.link.LFSpid = 5151;
                state.link.LFSstart = 2000;
            }

            c.click(state, view);

            EXPECT_EQ(dialogs.texts(), std::vector<std::string>{"Error: LFSapi.WriteANY"});
            EXPECT_TRUE(game.writes.empty());
            EXPECT_EQ(view.fieldTexts[kWeight], "1234.5");
            EXPECT_EQ(view.tyres[3], "240");
            EXPECT_EQ(view.fieldTexts[kDisplacement], "1998");
            EXPECT_TRUE(view.applyEnabled);
            EXPECT_EQ(game.openHandles, 0);
        }
    }
}

TEST_F(ApplyTest, DefaultButtonsTellARefusalOnceAndReloadOtherwiseLeaveTheEditor) {
    struct Case { const char* what; void (*click)(EditorState&, EditorView&); };
    for (const Case& c : {Case{"Default Selected Car", DefCar_btn_Click}, Case{"Default All Cars", DefAll_btn_Click}}) {
        SCOPED_TRACE(c.what);
        game.pid = 4242;
        loadAndForget(kCarXFG);
        view.fieldTexts[kWeight] = "1000";  // shown, not applied: a restore leaves the editor alone

        c.click(state, view);

        EXPECT_TRUE(dialogs.messages.empty());
        EXPECT_FALSE(game.writes.empty());
        EXPECT_TRUE(view.calls.empty());
        EXPECT_EQ(view.fieldTexts[kWeight], "1000");

        game.writes.clear();
        game.pid = 5151;
        game.putFloat(addressOf(11), 20.5f);

        c.click(state, view);

        EXPECT_EQ(dialogs.texts(), std::vector<std::string>{"Error: LFSapi.WriteANY"});
        EXPECT_TRUE(game.writes.empty());
        EXPECT_EQ(view.fieldTexts[kWeight], "20.5");
        dialogs.messages.clear();
    }
}

// The check that marks a box as it is typed is the Apply's own: for every box and text, it says "takes"
// exactly when an Apply with that text takes it (text and tyre boxes: no message, neither a box that is no
// number nor a number its field cannot store, and a refused Apply writes nothing at all; lists: the typed
// item's value reaches the game instead of the game keeping its own, here the first item).
TEST_F(ApplyTest, TheCheckWhileTypingAgreesWithTheApply) {
    const std::vector<std::string> texts = {"", "1", "0", "-3", " 7 ", "1.5", "1,5", ".", "-", "abc", "1e3", "2E-2",
                                            "1E308", "1E400", "0x10", "12 mm", "255", "256", "-1", "-0.5", "1E+39",
                                            "3.4028235E+38", "3.4028236E+38", "-3.40282357E+38", "1E-50"};
    const std::vector<BoxRef> boxes = {txt(2), txt(4), txt(5), txt(6), txt(7), txt(8), txt(9), txt(11), txt(13),
                                       txt(14), txt(15), whl(0), whl(1), whl(2), whl(3), whl(4), whl(5)};
    for (const BoxRef& box : boxes) {
        for (const std::string& text : texts) {
            SCOPED_TRACE((box.kind == BoxKind::Text ? "txt " : "whl ") + std::to_string(box.index) + " \"" + text + "\"");
            loadAndForget(kCarXRG);
            if (box.kind == BoxKind::Text) view.fieldTexts[static_cast<std::size_t>(box.index)] = text;
            else view.tyres[static_cast<std::size_t>(box.index)] = text;

            Apply_btn_Click(state, view);

            const bool taken = dialogs.messages.empty();
            EXPECT_EQ(boxTakes(box, text, state.fields.DataValue, state.format()), taken);
            if (!taken) {
                EXPECT_TRUE(game.writes.empty());
            }
        }
    }
    for (int k = 0; k < kListCount; ++k) {
        const ListInfo& list = kLists[static_cast<std::size_t>(k)];
        for (const std::string& text : {std::string(list.items.back()), std::string("x"), std::string(""),
                                        std::string(list.items.front()) + " "}) {
            SCOPED_TRACE("cmb " + std::to_string(k) + " \"" + text + "\"");
            auto raw = factoryLike(kCarXRG);
            raw[static_cast<std::size_t>(list.field)] = testing::b(list.offset);  // the game holds the first item
            loadAndForget(kCarXRG, raw);
            view.lists[static_cast<std::size_t>(k)] = -1;
            view.listTyped[static_cast<std::size_t>(k)] = text;

            Apply_btn_Click(state, view);

            const int stored = game.byteAt(addressOf(list.field));
            const bool takenAsTyped = stored == list.offset + static_cast<int>(list.items.size()) - 1;
            EXPECT_EQ(boxTakes({BoxKind::List, k}, text, state.fields.DataValue, state.format()), takenAsTyped)
                << "stored " << stored;
            if (!takenAsTyped) {
                EXPECT_EQ(stored, list.offset);
            }
        }
    }
}

}  // namespace
}  // namespace morvaine
