// Applying edits: displays to raw values, the car-type writes, the field writes in index order, and the
// read-back.
#include <cstring>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "car_transfer_fixture.h"
#include "cardata/car_types.h"

namespace morvaine {
namespace {

using testing::CarTransferTest;
using testing::FakeGame;
using testing::floatBytes;
using testing::factoryLike;
using testing::fieldAddress;

class ApplyTest : public CarTransferTest {
protected:
    // Loads the car and forgets what the load did, so that only the Apply's own effects remain.
    void loadAndForget(std::int16_t car, const testing::Raw& raw) {
        loadFromGame(car, raw);
        game.writes.clear();
        view.calls.clear();
        dialogs.messages.clear();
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

    const std::vector<FakeGame::Write> expected = {
        {0x5680DF, {8}},                 {0x5680E3, {12}},           {0x5680E8, floatBytes(12000.0f)},
        {0x568123, {12}},                {0x568128, floatBytes(12000.0f)}, {0x568164, floatBytes(1000.0f)},
        {0x568168, floatBytes(12000.0f)}, {0x5681A4, floatBytes(1000.0f)}, {0x5681A8, floatBytes(12000.0f)}};
    EXPECT_EQ(game.writes, expected);
}

class ApplyWritesInOrder : public ApplyTest, public ::testing::WithParamInterface<std::int16_t> {};

TEST_P(ApplyWritesInOrder, CarTypesThenEveryFieldByIndex) {
    const std::int16_t car = GetParam();
    loadAndForget(car);

    Apply_btn_Click(state, view);

    std::vector<std::uint32_t> expected;
    for (const auto& w : kCarTypeWrites) expected.push_back(static_cast<std::uint32_t>(w.address));
    for (int i = 0; i < fieldCountOf(car); ++i) expected.push_back(addressOf(i));
    EXPECT_EQ(writtenAddresses(), expected);
    for (int i = 0; i < fieldCountOf(car); ++i)
        EXPECT_EQ(game.writes.at(9 + i).bytes.size(), kFields[i].type == kTypeByte ? 1u : 4u) << "field " << i;
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(game.openHandles, 0);
}

INSTANTIATE_TEST_SUITE_P(Cars, ApplyWritesInOrder, ::testing::Values(kCarXFG, kCarXRG, kCarXRT));

TEST_F(ApplyTest, UnsupportedCarGetsTheCarTypeWritesOnly) {
    loadAndForget(kCarXRG);
    state.car.CARindex = 8;

    Apply_btn_Click(state, view);

    EXPECT_EQ(game.writes.size(), kCarTypeWrites.size());
    EXPECT_EQ(view.status, "Unsupported car !");
    EXPECT_EQ(state.fields.DataValue[11], Value("942"));  // the editor's values were still taken
}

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
    std::optional<int> written;  // nothing: refused by the write, field not written
};

class MaxGearsBox : public ApplyTest, public ::testing::WithParamInterface<ByteEdit> {};

TEST_P(MaxGearsBox, IsRoundedHalfToEvenOrRefusedAlone) {
    const ByteEdit& c = GetParam();
    loadAndForget(kCarXRG);
    view.fieldTexts[13] = c.text;

    Apply_btn_Click(state, view);

    if (c.written) {
        EXPECT_TRUE(dialogs.messages.empty());
        EXPECT_EQ(game.byteAt(addressOf(13)), *c.written);
        EXPECT_EQ(game.writes.size(), 9u + kFieldCount);
    } else {
        EXPECT_EQ(dialogs.texts(), std::vector<std::string>{"Error: LFSapi.WriteANY"});
        EXPECT_EQ(writesAt(addressOf(13)), 0);
        EXPECT_EQ(game.byteAt(addressOf(13)), 7);
        EXPECT_EQ(game.writes.size(), 9u + kFieldCount - 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Gears, MaxGearsBox, ::testing::Values(
    ByteEdit{"7.5", 8}, ByteEdit{"6.5", 6}, ByteEdit{"8", 8}, ByteEdit{"0", 0}, ByteEdit{"255", 255},
    ByteEdit{"256", std::nullopt}, ByteEdit{"-1", std::nullopt}, ByteEdit{"", std::nullopt},
    ByteEdit{"six", std::nullopt}));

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

// What DataOUT_format leaves in a slot it filled.
ValueKind filledKind(int field) {
    for (const auto& l : kLists)
        if (l.field == field) return ValueKind::Int16;
    return field >= 17 ? ValueKind::Double : ValueKind::Text;
}

struct OutFailure {
    const char* what;
    void (*edit)(testing::RecordingView&);
    std::set<int> kept;  // slots that keep the values of the load
};

class DataOutFails : public ApplyTest, public ::testing::WithParamInterface<OutFailure> {};

TEST_P(DataOutFails, LeavesTheFailedAndLaterSlots) {
    const OutFailure& c = GetParam();
    loadAndForget(kCarXRG);
    const auto loaded = state.fields.DataValue;
    c.edit(view);

    DataOUT_format(state, view);

    EXPECT_EQ(dialogs.texts(), std::vector<std::string>{"Error: DataOUT.Format"}) << c.what;
    for (int i = 0; i < kFieldCount; ++i) {
        if (c.kept.count(i)) {
            EXPECT_EQ(state.fields.DataValue[i], loaded[i]) << c.what << ", slot " << i;
        } else {
            EXPECT_EQ(state.fields.DataValue[i].kind(), filledKind(i)) << c.what << ", slot " << i;
        }
    }
}

const std::set<int> kAllTyres = {17, 18, 19, 20, 21, 22, 23, 24};

INSTANTIATE_TEST_SUITE_P(Failures, DataOutFails, ::testing::Values(
    OutFailure{"empty front width", [](testing::RecordingView& v) { v.tyres[0] = ""; }, kAllTyres},
    OutFailure{"front profile with letters", [](testing::RecordingView& v) { v.tyres[1] = "5o"; },
               {17, 18, 19, 20, 22, 23, 24}},
    OutFailure{"front rim separator alone", [](testing::RecordingView& v) { v.tyres[2] = "."; },
               {17, 18, 19, 20, 23, 24}},
    OutFailure{"rear width sign alone", [](testing::RecordingView& v) { v.tyres[3] = "-"; }, {17, 18, 19, 20}},
    OutFailure{"bad rear profile", [](testing::RecordingView& v) { v.tyres[4] = "x"; }, {18, 19, 20}},
    OutFailure{"rear rim overflows", [](testing::RecordingView& v) { v.tyres[5] = "1E308"; }, {19, 20}},
    OutFailure{"turbo offset overflows", [](testing::RecordingView& v) { v.lists[2] = 32767; },
               {3, 10, 12, 16, 17, 18, 19, 20, 21, 22, 23, 24}}));

TEST_F(ApplyTest, ListOffsetUpToTheEndOf16Bits) {
    loadAndForget(kCarXRG);
    view.lists[2] = 32755;

    DataOUT_format(state, view);

    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(state.fields.DataValue[3], Value(std::int16_t{32767}));
}

TEST_F(ApplyTest, EmptyFrontWidthStillWritesEveryFieldAndReloads) {
    loadAndForget(kCarXRG);
    view.fieldTexts[11] = "1000";
    view.tyres[0] = "";
    view.tyres[3] = "225";

    Apply_btn_Click(state, view);

    EXPECT_EQ(dialogs.texts(), std::vector<std::string>{"Error: DataOUT.Format"});
    EXPECT_EQ(game.writes.size(), 9u + kFieldCount);
    EXPECT_EQ(game.floatAt(addressOf(11)), 1000.0f);
    EXPECT_EQ(game.floatAt(addressOf(17)), 0.205f);
    EXPECT_EQ(game.floatAt(addressOf(21)), 0.195f);
    EXPECT_EQ(view.tyres[0], "195");
    EXPECT_EQ(view.tyres[3], "205");
}

TEST_F(ApplyTest, XfgFrontTyreBoxesChangeNothing) {
    loadFromGame(kCarXRG);  // leaves the XRG's front tyre addresses in DataAddr 21..24
    loadAndForget(kCarXFG);
    Apply_btn_Click(state, view);
    const auto untouched = game.writes;

    game.writes.clear();
    view.tyres[0] = "315";
    view.tyres[1] = "30";
    view.tyres[2] = "20";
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
    EXPECT_EQ(state.fields.DataValue[5], Value(0.1235f));
}

TEST_F(ApplyTest, AfterApplyTheEditorHoldsWhatTheGameHolds) {
    loadAndForget(kCarXFG);
    view.fieldTexts[11] = "1000.5";
    view.lists[2] = 1;

    Apply_btn_Click(state, view);

    EXPECT_EQ(state.fields.DataValue[11], Value(1000.5f));
    EXPECT_EQ(state.fields.DataValue[3], Value(std::uint8_t{13}));
    EXPECT_EQ(view.fieldTexts[11], "1000.5");
    EXPECT_FALSE(view.applyEnabled);
    // The reload ends with its own "apply off" and the graph; Apply disables the button once more after.
    ASSERT_GE(view.calls.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(view.calls.end() - 3, view.calls.end()),
              (std::vector<std::string>{"apply off", "graph", "apply off"}));
}

}  // namespace
}  // namespace morvaine
