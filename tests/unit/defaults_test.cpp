/*
 * Checks the two factory restores, ALLdefault and CARdefault, against a fake game that logs writes
 * and keeps the bytes. Helpers turn tables of expected values into write lists, and the tests
 * compare these with the log, so order, address, width and bytes must match together. Other tests
 * look at what a restore leaves behind: the bytes in the game's memory, the editor's value and
 * address slots, and the texts dataLOAD then shows. The fixture must first set up the tables and
 * link the state to the fake process.
 */
#include "factory/factory_values.h"

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cardata/transfer.h"
#include "game/car_catalogue.h"
#include "support/car_data.h"
#include "support/fake_game.h"
#include "support/recording_view.h"

namespace morvaine {
namespace {

using testing::CarTypeValue;
using testing::FakeGame;
using testing::floatBytes;
using testing::ScriptedDialogs;
using Bytes = std::vector<std::uint8_t>;
using Writes = std::vector<FakeGame::Write>;

// Takes each record's factory value, where the Apply tests expect the applied one at the same
// address. A byte record gives one byte, any other the four bytes of a float.
Writes carTypeWrites() {
    Writes w;
    for (const CarTypeValue& t : testing::kCarTypeValues)
        w.push_back({t.address, t.isByte ? Bytes{static_cast<std::uint8_t>(t.factory)} : floatBytes(t.factory)});
    return w;
}

// The factory car as the game keeps it: each field's stored form at its address, in field order.
Writes carWrites(std::int16_t car) {
    Writes w;
    for (const facts::FieldFact& f : testing::carFields(car))
        w.push_back({f.address, f.isByte ? Bytes{f.storedByte()} : floatBytes(f.storedFloat())});
    return w;
}

// Keeps the order of the parts, which matters because comparing two vectors also compares their
// order.
Writes joined(std::initializer_list<Writes> parts) {
    Writes all;
    for (const Writes& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

class DefaultsTest : public ::testing::Test {
protected:
    FakeGame game;
    ScriptedDialogs dialogs;
    // Built from the two members above, so it has to stay declared after them: members are
    // initialised in declaration order.
    EditorState s{game, dialogs, NumberFormat{'.'}};

    void SetUp() override {
        TABLESinit(s);
        // A write is refused when the running process is not the one recorded here, by id and
        // start time, so both are copied from the fake game.
        s.link.LFSpid = game.pid;  // as after the load that found the game
        s.link.LFSstart = game.started;
    }
};

TEST_F(DefaultsTest, DefaultAllCarsWritesCarTypesThenXfgXrgXrtWhateverIsLoaded) {
    const Writes expected = joined({carTypeWrites(), carWrites(kCarXFG), carWrites(kCarXRG), carWrites(kCarXRT)});
    // Nine car-type records, 21 fields for the XFG and 50 for the other two cars together. The
    // count catches a table that lost entries, which would otherwise shrink both sides unnoticed.
    ASSERT_EQ(expected.size(), 80u);
    for (std::int16_t loaded : {0, 1, 2, 3, 8}) {
        SCOPED_TRACE("CARindex " + std::to_string(loaded));
        // The log is emptied each round so that it holds a single restore, while the dialogs are
        // left to gather messages until the check after the loop.
        game.writes.clear();
        s.car.CARindex = loaded;
        ALLdefault(s);
        EXPECT_EQ(game.writes, expected);
        for (const facts::FieldFact& f : testing::carFields(kCarXRT)) {
            // The XRT is written last, so its values and addresses are what the slots hold
            // afterwards, whichever car was loaded.
            EXPECT_EQ(s.fields.DataValue[f.field], testing::restoredSlot(f)) << "slot " << f.field;
            EXPECT_EQ(static_cast<std::uint32_t>(s.fields.DataAddr[f.field]), f.address) << "slot " << f.field;
        }
    }
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(game.openHandles, 0);
}

TEST_F(DefaultsTest, FactoryNumbersReachTheGameInTheirStoredForms) {
    ALLdefault(s);
    struct Case { const char* what; std::uint32_t address; Bytes bytes; };
    const std::vector<Case> cases = {
        {"XFG Displacement", 0x5500E4, floatBytes(1298.3925f)},
        {"XRG Displacement", 0x551BEC, floatBytes(1800.0f)},
        {"XRT Displacement", 0x553B40, floatBytes(2000.0f)},
        {"XFG Cylinders", 0x5500E8, {4}},
        {"XRT Turbo", 0x553B38, {13}},
        {"XRG SpokeNum", 0x5525BC, {7}},
        {"XFG RimDiameter, not 0.1905", 0x55099C, floatBytes(0.19049999f)},
        {"XRT TireProfile F, not 0.45", 0x554564, floatBytes(0.45000002f)},
        {"car type 2, offset 15", 0x5680DF, {7}},
        {"car type 2, offset 24", 0x5680E8, floatBytes(2000.0f)},
        {"car type 4, offset 24", 0x568168, floatBytes(3000.0f)},
        {"car type 5, offset 24", 0x5681A8, floatBytes(8000.0f)},
    };
    // Guards the cases themselves: if the two spellings rounded to the same float, the rows marked
    // "not" would prove nothing.
    ASSERT_NE(floatBytes(0.19049999f), floatBytes(0.1905f));
    ASSERT_NE(floatBytes(0.45000002f), floatBytes(0.45f));
    for (const Case& c : cases) {
        Bytes held;
        // Reads memory back byte by byte, one byte for a byte field and four for a float, so
        // floats are compared bit for bit.
        for (std::size_t i = 0; i < c.bytes.size(); ++i) held.push_back(game.byteAt(c.address + static_cast<std::uint32_t>(i)));
        EXPECT_EQ(held, c.bytes) << c.what;
    }
    EXPECT_EQ(game.floatAt(0x551BEC), 1800.0f);
}

TEST_F(DefaultsTest, DefaultSelectedCarWritesCarTypesAndOnlyTheLoadedCar) {
    struct Case { std::int16_t loaded; Writes expected; };
    const std::vector<Case> cases = {
        {kCarXFG, joined({carTypeWrites(), carWrites(kCarXFG)})},
        {kCarXRG, joined({carTypeWrites(), carWrites(kCarXRG)})},
        {kCarXRT, joined({carTypeWrites(), carWrites(kCarXRT)})},
        {0, carTypeWrites()},   // no catalogued car
        {4, carTypeWrites()},   // a catalogued car that cannot be edited
        {18, carTypeWrites()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("CARindex " + std::to_string(c.loaded));
        game.writes.clear();
        s.car.CARindex = c.loaded;
        CARdefault(s);
        EXPECT_EQ(game.writes, c.expected);
    }
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(DefaultsTest, SlotsTheRestoredCarDoesNotUseKeepTheirValues) {
    // A different text in each slot shows a value moved between slots as well as one overwritten.
    for (int i = 0; i < kTableSlots; ++i) s.fields.DataValue[i] = Value("before " + std::to_string(i));
    const auto before = s.fields.DataValue;
    s.car.CARindex = kCarXFG;
    CARdefault(s);
    const auto xfg = testing::carFields(kCarXFG);
    ASSERT_EQ(xfg.size(), 21u);
    for (int i = 0; i < kTableSlots; ++i) {
        // The XFG fills slots 0 to 20, so slot 21, for example, must still read "before 21".
        if (i < 21)
            EXPECT_EQ(s.fields.DataValue[i], testing::restoredSlot(xfg[static_cast<std::size_t>(i)])) << "slot " << i;
        else
            EXPECT_EQ(s.fields.DataValue[i], before[i]) << "slot " << i;
    }
}

// The restored values read back as the user sees them, against the values listed by hand: a wrong entry
// in a factory table (or two swapped ones) shows here.
TEST_F(DefaultsTest, EachRestoredCarLoadsAsItsFactoryValuesAreListed) {
    ALLdefault(s);
    for (std::int16_t car : {kCarXFG, kCarXRG, kCarXRT}) {
        const std::string_view code = kCatalogue.at(static_cast<std::size_t>(car)).code;
        SCOPED_TRACE(std::string(code));
        // A new view for each car, so that a text left from the previous one cannot satisfy a
        // check.
        testing::RecordingView view;
        game.loadCar(code);
        s.car.CARindex = car;
        dataLOAD(s, view);
        ASSERT_TRUE(dialogs.messages.empty());
        for (const testing::ShownField& f : testing::factoryShown(car)) {
            SCOPED_TRACE(::testing::Message() << "field " << f.field);
            switch (f.kind) {
            case testing::Shown::Text: EXPECT_EQ(view.fieldTexts.at(static_cast<std::size_t>(f.index)), f.text); break;
            case testing::Shown::Tyre: EXPECT_EQ(view.tyres.at(static_cast<std::size_t>(f.index)), f.text); break;
            case testing::Shown::List:
                // Position and item text are both checked, so a reordered list fails even where
                // the position still agrees.
                EXPECT_EQ(view.lists.at(static_cast<std::size_t>(f.index)), f.position);
                EXPECT_EQ(kLists.at(static_cast<std::size_t>(f.index)).items[static_cast<std::size_t>(f.position)], f.text);
                break;
            }
        }
    }
}

}  // namespace
}  // namespace morvaine
