/*
 * Checks the tables that say what each car field is called, how it is stored and where it lies in
 * the game's memory. setDataTypes fills the stored forms, which all cars share, and setCARaddr
 * adds the addresses of one car; a test that needs both calls both on the same FieldTables. The
 * expected values come from lists kept apart from the code under test, so an error in one table
 * does not confirm itself. The later tests cover the choice lists, the car type writes and the
 * state that TABLESinit builds.
 */
#include "cardata/fields.h"

#include <algorithm>
#include <iterator>
#include <set>
#include <span>
#include <utility>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cardata/car_types.h"
#include "cardata/editor_state.h"
#include "support/car_data.h"
#include "support/fake_game.h"
#include "support/field_indices.h"

namespace morvaine {
namespace {

TEST(Fields, SingleByteFieldsAndFloatsAreTheSameForEveryCar) {
    FieldTables t;
    setDataTypes(t);
    // Six of these are the fields shown as lists; the seventh, 13, is MaxGears. The rest are
    // four-byte floats.
    const std::set<int> byteFields = {0, 1, 3, 10, 12, 13, 16};
    for (int i = 0; i < kFieldCount; ++i) {
        const std::int16_t expected = byteFields.count(i) ? 1 : 4;
        EXPECT_EQ(testing::codeOf(t.DataType[i]), expected) << kFields[i].name;
        EXPECT_EQ(testing::codeOf(kFields[i].type), expected) << kFields[i].name;
    }
    // The tables have more slots than there are fields, and the spare ones must keep type code 0.
    for (int i = kFieldCount; i < kTableSlots; ++i) EXPECT_EQ(testing::codeOf(t.DataType[i]), 0);
}

TEST(Fields, NamesFollowTheFieldIndex) {
    // These names are not the captions of kFieldNames: "EnginePos (F/R)" has one blank here and
    // two there, and field 17 is "Wheelsize R" instead of a tyre width in mm.
    const std::vector<std::pair<int, std::string>> names = {
        {0, "EngineType"}, {5, "General Power"}, {6, "PowerBand Width"}, {14, "EnginePos (F/R)"},
        {15, "EnginePos (U/D)"}, {16, "SpokeNum"}, {17, "Wheelsize R"}, {24, "RimWidth F"},
    };
    for (const auto& [i, name] : names) EXPECT_EQ(kFields[i].name, name);
}

// The program's names of the fields against the game's numbering, written out by hand: a name out of its
// place in the list would move every field the core names after it.
TEST(Fields, EachNameStandsForItsFieldIndex) {
    const std::vector<std::pair<FieldId, int>> ids = {
        {FieldId::EngineType, testing::kEngineType},     {FieldId::Cylinders, testing::kCylinders},
        {FieldId::Displacement, testing::kDisplacement}, {FieldId::Turbo, testing::kTurbo},
        {FieldId::Boost, testing::kBoost},               {FieldId::GeneralPower, testing::kGeneralPower},
        {FieldId::PowerBandWidth, testing::kPowerBandWidth}, {FieldId::PowerCurve, testing::kPowerCurve},
        {FieldId::Redline, testing::kRedline},           {FieldId::Revtime, testing::kRevtime},
        {FieldId::CarType, testing::kCarType},           {FieldId::Weight, testing::kWeight},
        {FieldId::Drivetrain, testing::kDrivetrain},     {FieldId::MaxGears, testing::kMaxGears},
        {FieldId::EnginePosFR, testing::kEnginePosX},    {FieldId::EnginePosUD, testing::kEnginePosY},
        {FieldId::SpokeNum, testing::kSpokeNum},         {FieldId::WheelsizeR, testing::kWheelsizeR},
        {FieldId::TireProfileR, testing::kTireProfileR}, {FieldId::RimDiameterR, testing::kRimDiameterR},
        {FieldId::RimWidthR, testing::kRimWidthR},       {FieldId::WheelsizeF, testing::kWheelsizeF},
        {FieldId::TireProfileF, testing::kTireProfileF}, {FieldId::RimDiameterF, testing::kRimDiameterF},
        {FieldId::RimWidthF, testing::kRimWidthF},
    };
    for (const auto& [id, index] : ids) EXPECT_EQ(indexOf(id), index) << kFields[static_cast<std::size_t>(index)].name;
}

// Only the three editable cars have an index here; every other code, catalogued or not, has none.
TEST(Fields, CarCodesOfTheEditableCars) {
    // The code must match in full and in case, so "xfg" and "XF" give 0, an index for which
    // setCARaddr finds no map.
    const std::vector<std::pair<std::string, std::int16_t>> codes = {
        {"XFG", 1}, {"XRG", 2}, {"XRT", 3}, {"FBM", 0}, {"FZ5", 0}, {"xfg", 0}, {"XF", 0}, {"", 0},
    };
    for (const auto& [code, car] : codes) EXPECT_EQ(carOfCode(code), car) << code;
}

// Every field of every car, address and stored form, against the game's own map typed out by hand
// (standin/game_facts.h): a mistyped address or two swapped rows in any car shows here.
TEST(FieldMaps, EveryFieldOfEveryCarLiesWhereTheGameKeepsIt) {
    for (std::int16_t car : {kCarXFG, kCarXRG, kCarXRT}) {
        SCOPED_TRACE(::testing::Message() << "car " << car);
        const auto game = testing::carFields(car);
        // Compared first, so that a field left out of either list fails here and isn't just
        // skipped by the loop below.
        ASSERT_EQ(fieldCountOf(car), static_cast<int>(game.size()));
        FieldTables t;
        setDataTypes(t);
        ASSERT_TRUE(setCARaddr(t, car));
        for (const facts::FieldFact& f : game) {
            SCOPED_TRACE(std::string(f.name));
            // DataAddr is signed and the listed address unsigned, hence the cast.
            EXPECT_EQ(static_cast<std::uint32_t>(t.DataAddr[f.field]), f.address);
            EXPECT_EQ(testing::codeOf(t.DataType[f.field]), f.isByte ? testing::kTypeByte : testing::kTypeSingle);
            EXPECT_EQ(kFields[static_cast<std::size_t>(f.field)].name, f.name);
        }
    }
}

// The same maps read the other way, from the game's addresses: the order of the fields is not the order
// of their addresses, so these are the rows a slip would most easily swap.
TEST(FieldMaps, FieldsOutOfAddressOrderKeepTheirOwnAddresses) {
    // In the XFG, for example, the addresses run Displacement 0x5500E4, Cylinders 0x5500E8,
    // EngineType 0x5500E9, Boost 0x5500EC, which is the field order 2, 1, 0, 4.
    struct Case { std::int16_t car; int field; std::int32_t address; };
    const Case cases[] = {
        {kCarXFG, 0, 0x5500E9},  {kCarXFG, 1, 0x5500E8},  {kCarXFG, 2, 0x5500E4},  {kCarXFG, 4, 0x5500EC},
        {kCarXFG, 7, 0x5500FC},  {kCarXFG, 8, 0x5500F8},  {kCarXFG, 10, 0x5500A8}, {kCarXFG, 13, 0x550598},
        {kCarXFG, 16, 0x5509D4}, {kCarXFG, 17, 0x550994},
        {kCarXRG, 0, 0x551BF1},  {kCarXRG, 1, 0x551BF0},  {kCarXRG, 7, 0x551C04},  {kCarXRG, 8, 0x551C00},
        {kCarXRG, 10, 0x551BA4}, {kCarXRG, 16, 0x5525BC}, {kCarXRG, 17, 0x55253C}, {kCarXRG, 21, 0x55257C},
        {kCarXRT, 0, 0x553B45},  {kCarXRT, 1, 0x553B44},  {kCarXRT, 7, 0x553B58},  {kCarXRT, 8, 0x553B54},
        {kCarXRT, 10, 0x553AF8}, {kCarXRT, 16, 0x5545A0}, {kCarXRT, 17, 0x554520}, {kCarXRT, 24, 0x55456C},
    };
    for (const Case& c : cases) {
        FieldTables t;
        // Addresses don't depend on the stored forms, so setDataTypes isn't needed here.
        ASSERT_TRUE(setCARaddr(t, c.car));
        EXPECT_EQ(t.DataAddr[c.field], c.address) << "car " << c.car << " field " << c.field;
    }
}

TEST(Fields, NoTwoFieldsOfACarShareAByte) {
    for (std::int16_t carIndex : {kCarXFG, kCarXRG, kCarXRT}) {
        FieldTables t;
        setDataTypes(t);
        setCARaddr(t, carIndex);
        std::set<std::int32_t> used;
        for (int i = 0; i < fieldCountOf(carIndex); ++i) {
            // The size matters: the XFG's Cylinders takes the single byte 0x5500E8 and EngineType
            // the next one. Counted as four bytes, Cylinders would run to 0x5500EB and collide
            // with it.
            const int size = testing::codeOf(t.DataType[i]) == testing::kTypeByte ? 1 : 4;
            // insert reports false when an earlier field has already claimed the byte.
            for (int b = 0; b < size; ++b)
                EXPECT_TRUE(used.insert(t.DataAddr[i] + b).second) << "car " << carIndex << " field " << i;
        }
    }
}

TEST(Fields, TheXfgMapLeavesTheFrontTyreSlotsAsAnXrMapSetThem) {
    FieldTables t;
    t.DataAddr[25] = 0x1234;
    // The XRT's map goes in first to give slots 21 to 24 known addresses. The XFG's map then
    // replaces slots 0 to 20 and must leave the others, so a front address still there after it is
    // the former car's.
    setXRTaddr(t);
    setXFGaddr(t);
    EXPECT_EQ(t.DataAddr[0], 0x5500E9);
    EXPECT_EQ(t.DataAddr[20], 0x5509A0);
    EXPECT_EQ(t.DataAddr[21], 0x554560);
    EXPECT_EQ(t.DataAddr[24], 0x55456C);
    EXPECT_EQ(t.DataAddr[25], 0x1234);
    // The optional XFG address is empty for the front tyre fields, which is how the shared table
    // says that the car lacks them.
    for (int i = kXfgFieldCount; i < kFieldCount; ++i) EXPECT_FALSE(kFields[i].xfg.has_value());
}

TEST(Fields, OnlyTheThreeEditableCarsHaveAMap) {
    for (std::int16_t carIndex : {0, 4, 8, 18, -1}) {
        FieldTables t;
        // A marker value: when an index is refused, setCARaddr must return false without having
        // written to the tables.
        t.DataAddr[0] = 77;
        EXPECT_FALSE(setCARaddr(t, carIndex));
        EXPECT_EQ(t.DataAddr[0], 77);
        EXPECT_EQ(fieldCountOf(carIndex), 0);
    }
    // The XFG has one set of tyres, so it lacks the four front tyre fields of the XR cars: 25 - 4
    // = 21.
    EXPECT_EQ(fieldCountOf(kCarXFG), 21);
    EXPECT_EQ(fieldCountOf(kCarXRG), 25);
    EXPECT_EQ(fieldCountOf(kCarXRT), 25);
}

TEST(Fields, ListsShowTheChoiceFieldsWithTheirOffsets) {
    // The offset is the byte stored for the first item. Drivetrain has offset 1, so "RWD" is
    // stored as 1 and "AWD", two items on, as 3.
    struct Case { int field; std::int16_t offset; std::size_t items; std::string_view first; std::string_view last; };
    const std::vector<Case> cases = {
        {0, 0, 3, "inline", "V"},  {1, 1, 12, "1", "12"},       {3, 12, 2, "Off", "On"},
        {10, 0, 12, "0- Bike", "11- FSAE"}, {12, 1, 3, "RWD", "AWD"}, {16, 0, 14, "0", "13"},
    };
    // The order of kLists counts as well as its contents, because a list box is known by its
    // position here: list 4 is Drivetrain, field 12.
    for (int i = 0; i < kListCount; ++i) {
        const auto& list = kLists[i];
        const auto& c = cases[i];
        EXPECT_EQ(list.field, c.field);
        EXPECT_EQ(list.offset, c.offset);
        ASSERT_EQ(list.items.size(), c.items) << "list " << i;
        EXPECT_EQ(list.items.front(), c.first);
        EXPECT_EQ(list.items.back(), c.last);
        // A choice is stored as one byte, so a list on a float field would be a mistake in the
        // table.
        EXPECT_EQ(testing::codeOf(kFields[list.field].type), testing::kTypeByte);
    }
    EXPECT_EQ(kLists[3].items[6], "6- Hire Kart");
    EXPECT_EQ(kLists[3].items[10], "10- FSAE (df)");
}

TEST(CarTypes, NineWritesIntoRecordsTwoToFive) {
    std::int32_t previous = 0;
    for (const auto& w : kCarTypeWrites) {
        // The distance from the table's start, divided by the record size, gives the record; the
        // remainder is the place inside it.
        const std::int32_t record = (w.address - kCarTypeTable) / kCarTypeRecordSize;
        const std::int32_t offset = (w.address - kCarTypeTable) % kCarTypeRecordSize;
        EXPECT_GE(record, 2);
        EXPECT_LE(record, 5);
        // The write must end within its record, or its last bytes would change the start of the
        // next one.
        EXPECT_LE(offset + (testing::codeOf(w.type) == testing::kTypeByte ? 1 : 4), kCarTypeRecordSize);
        // Strictly rising addresses also rule out two writes to the same address.
        EXPECT_GT(w.address, previous);
        previous = w.address;
    }
    // Both lengths are settled before the loop, which uses one index for all three lists.
    ASSERT_EQ(std::size(testing::kCarTypeValues), kCarTypeWrites.size());
    ASSERT_EQ(std::size(facts::kCarTypeFields), kCarTypeWrites.size());
    for (std::size_t i = 0; i < kCarTypeWrites.size(); ++i) {
        const CarTypeWrite& w = kCarTypeWrites[i];
        const testing::CarTypeValue& listed = testing::kCarTypeValues[i];
        EXPECT_EQ(static_cast<std::uint32_t>(w.address), listed.address) << "write " << i;
        EXPECT_EQ(testing::codeOf(w.type), listed.isByte ? testing::kTypeByte : testing::kTypeSingle) << "write " << i;
        // The applied value is checked against the test's own list alone, whereas the factory
        // value is also checked against the game's facts below.
        EXPECT_EQ(w.applyValue, listed.applied) << "write " << i;
        EXPECT_EQ(w.factoryValue, listed.factory) << "write " << i;
        const facts::CarTypeFact& game = facts::kCarTypeFields[i];
        EXPECT_EQ(static_cast<std::uint32_t>(w.address), game.address) << "write " << i;
        EXPECT_EQ(testing::codeOf(w.type) == testing::kTypeByte, game.isByte) << "write " << i;
        EXPECT_EQ(w.factoryValue, game.factory) << "write " << i;
    }
}

// TABLESinit fills the car catalogue and the stored forms. Values stay empty, since they come from
// a later load.
TEST(EditorStateInit, BuildsTheCatalogueAndTypesWithoutTouchingTheGame) {
    testing::FakeGame game;
    testing::ScriptedDialogs dialogs;
    EditorState s(game, dialogs, NumberFormat{','});
    TABLESinit(s);
    EXPECT_EQ(s.car.CARcodes[3], "XRT");
    EXPECT_EQ(s.car.CARnames[18], "FZ50 GTR");
    EXPECT_EQ(testing::codeOf(s.fields.DataType[13]), testing::kTypeByte);
    EXPECT_EQ(testing::codeOf(s.fields.DataType[14]), testing::kTypeSingle);
    for (const auto& v : s.fields.DataValue) EXPECT_TRUE(v.isEmpty());
    // No lookup and no open: the state can be built while the game isn't running.
    EXPECT_EQ(game.lookups, 0);
    EXPECT_EQ(game.opens, 0);
}

}  // namespace
}  // namespace morvaine
