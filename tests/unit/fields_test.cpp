#include "cardata/fields.h"

#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cardata/car_types.h"
#include "cardata/editor_state.h"
#include "support/fake_game.h"

namespace morvaine {
namespace {

TEST(Fields, SingleByteFieldsAndFloatsAreTheSameForEveryCar) {
    FieldTables t;
    setDataTypes(t);
    const std::set<int> byteFields = {0, 1, 3, 10, 12, 13, 16};
    for (int i = 0; i < kFieldCount; ++i) {
        const std::int16_t expected = byteFields.count(i) ? 1 : 4;
        EXPECT_EQ(t.DataType[i], expected) << kFields[i].name;
        EXPECT_EQ(kFields[i].type, expected) << kFields[i].name;
    }
    for (int i = kFieldCount; i < kTableSlots; ++i) EXPECT_EQ(t.DataType[i], 0);
}

TEST(Fields, NamesFollowTheFieldIndex) {
    const std::vector<std::pair<int, std::string>> names = {
        {0, "EngineType"}, {5, "General Power"}, {6, "PowerBand Width"}, {14, "EnginePos (F/R)"},
        {15, "EnginePos (U/D)"}, {16, "SpokeNum"}, {17, "Wheelsize R"}, {24, "RimWidth F"},
    };
    for (const auto& [i, name] : names) EXPECT_EQ(kFields[i].name, name);
}

TEST(Fields, EachCarsMapPutsTheFieldsAtTheirAddresses) {
    struct Case { std::int16_t car; int field; std::int32_t address; };
    const std::vector<Case> cases = {
        {kCarXFG, 0, 0x5500E9}, {kCarXFG, 2, 0x5500E4}, {kCarXFG, 10, 0x5500A8}, {kCarXFG, 13, 0x550598},
        {kCarXFG, 20, 0x5509A0}, {kCarXRG, 1, 0x551BF0}, {kCarXRG, 7, 0x551C04}, {kCarXRG, 16, 0x5525BC},
        {kCarXRG, 21, 0x55257C}, {kCarXRG, 24, 0x552588}, {kCarXRT, 3, 0x553B38}, {kCarXRT, 8, 0x553B54},
        {kCarXRT, 15, 0x55408C}, {kCarXRT, 19, 0x554528}, {kCarXRT, 22, 0x554564},
    };
    for (const auto& c : cases) {
        FieldTables t;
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
            const int size = t.DataType[i] == kTypeByte ? 1 : 4;
            for (int b = 0; b < size; ++b)
                EXPECT_TRUE(used.insert(t.DataAddr[i] + b).second) << "car " << carIndex << " field " << i;
        }
    }
}

TEST(Fields, TheXfgMapLeavesTheFrontTyreSlotsAsAnXrMapSetThem) {
    FieldTables t;
    t.DataAddr[25] = 0x1234;
    setXRTaddr(t);
    setXFGaddr(t);
    EXPECT_EQ(t.DataAddr[0], 0x5500E9);
    EXPECT_EQ(t.DataAddr[20], 0x5509A0);
    EXPECT_EQ(t.DataAddr[21], 0x554560);
    EXPECT_EQ(t.DataAddr[24], 0x55456C);
    EXPECT_EQ(t.DataAddr[25], 0x1234);
    for (int i = kXfgFieldCount; i < kFieldCount; ++i) EXPECT_FALSE(kFields[i].xfg.has_value());
}

TEST(Fields, OnlyTheThreeEditableCarsHaveAMap) {
    for (std::int16_t carIndex : {0, 4, 8, 18, -1}) {
        FieldTables t;
        t.DataAddr[0] = 77;
        EXPECT_FALSE(setCARaddr(t, carIndex));
        EXPECT_EQ(t.DataAddr[0], 77);
        EXPECT_EQ(fieldCountOf(carIndex), 0);
    }
    EXPECT_EQ(fieldCountOf(kCarXFG), 21);
    EXPECT_EQ(fieldCountOf(kCarXRG), 25);
    EXPECT_EQ(fieldCountOf(kCarXRT), 25);
}

TEST(Fields, ListsShowTheChoiceFieldsWithTheirOffsets) {
    struct Case { int field; std::int16_t offset; std::size_t items; std::string_view first; std::string_view last; };
    const std::vector<Case> cases = {
        {0, 0, 3, "inline", "V"},  {1, 1, 12, "1", "12"},       {3, 12, 2, "Off", "On"},
        {10, 0, 12, "0- Bike", "11- FSAE"}, {12, 1, 3, "RWD", "AWD"}, {16, 0, 14, "0", "13"},
    };
    for (int i = 0; i < kListCount; ++i) {
        const auto& list = kLists[i];
        const auto& c = cases[i];
        EXPECT_EQ(list.field, c.field);
        EXPECT_EQ(list.offset, c.offset);
        ASSERT_EQ(list.items.size(), c.items) << "list " << i;
        EXPECT_EQ(list.items.front(), c.first);
        EXPECT_EQ(list.items.back(), c.last);
        EXPECT_EQ(kFields[list.field].type, kTypeByte);
    }
    EXPECT_EQ(kLists[3].items[6], "6- Hire Kart");
    EXPECT_EQ(kLists[3].items[10], "10- FSAE (df)");
}

TEST(CarTypes, NineWritesIntoRecordsTwoToFive) {
    std::int32_t previous = 0;
    for (const auto& w : kCarTypeWrites) {
        const std::int32_t record = (w.address - kCarTypeTable) / kCarTypeRecordSize;
        const std::int32_t offset = (w.address - kCarTypeTable) % kCarTypeRecordSize;
        EXPECT_GE(record, 2);
        EXPECT_LE(record, 5);
        EXPECT_LE(offset + (w.type == kTypeByte ? 1 : 4), kCarTypeRecordSize);
        EXPECT_GT(w.address, previous);
        previous = w.address;
    }
    EXPECT_EQ(kCarTypeWrites[0].address, 0x5680DF);
    EXPECT_EQ(kCarTypeWrites[0].applyValue, 8);
    EXPECT_EQ(kCarTypeWrites[0].factoryValue, 7);
    EXPECT_EQ(kCarTypeWrites[5].address, 0x568164);
    EXPECT_EQ(kCarTypeWrites[5].applyValue, 1000);
    EXPECT_EQ(kCarTypeWrites[5].factoryValue, 2000);
    EXPECT_EQ(kCarTypeWrites[8].type, kTypeSingle);
    EXPECT_EQ(kCarTypeWrites[8].factoryValue, 8000);
}

TEST(EditorStateInit, BuildsTheCatalogueAndTypesWithoutTouchingTheGame) {
    testing::FakeGame game;
    testing::ScriptedDialogs dialogs;
    EditorState s(game, dialogs, NumberFormat{','});
    TABLESinit(s);
    EXPECT_EQ(s.car.CARcodes[3], "XRT");
    EXPECT_EQ(s.car.CARnames[18], "FZ50 GTR");
    EXPECT_EQ(s.fields.DataType[13], kTypeByte);
    EXPECT_EQ(s.fields.DataType[14], kTypeSingle);
    for (const auto& v : s.fields.DataValue) EXPECT_TRUE(v.isEmpty());
    EXPECT_EQ(game.lookups, 0);
    EXPECT_EQ(game.opens, 0);
}

}  // namespace
}  // namespace morvaine
