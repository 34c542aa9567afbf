#include "presets/factory_values.h"

#include <vector>

#include <gtest/gtest.h>

namespace morvaine {
namespace {

TEST(FactoryValues, WholeNumbersAreInt16AndFractionsDoubles) {
    EXPECT_EQ(factoryValue(1800), Value(std::int16_t{1800}));
    EXPECT_EQ(factoryValue(0), Value(std::int16_t{0}));
    EXPECT_EQ(factoryValue(0.45000002), Value(0.45000002));
    EXPECT_EQ(factoryValue(1298.3925), Value(1298.3925));
}

TEST(FactoryValues, StoredValuesAreTheListedDoublesNotTheirRoundedNeighbours) {
    FieldTables t;
    XRTdefault(t);
    EXPECT_EQ(t.DataValue[22], Value(0.45000002));
    EXPECT_NE(t.DataValue[22], Value(0.45));
    EXPECT_EQ(t.DataValue[17], Value(0.24499999));
    EXPECT_NE(t.DataValue[17], Value(0.245));
    XFGdefault(t);
    EXPECT_EQ(t.DataValue[19], Value(0.19049999));
    EXPECT_NE(t.DataValue[19], Value(0.1905));
    EXPECT_EQ(static_cast<float>(*t.DataValue[2].getIf<double>()), 1298.3925f);
}

TEST(FactoryValues, TheXfgLeavesTheSlotsItDoesNotUse) {
    FieldTables t;
    XRGdefault(t);
    t.DataValue[25] = Value("spare");
    XFGdefault(t);
    EXPECT_EQ(t.DataValue[20], Value(0.1778));
    EXPECT_EQ(t.DataValue[21], Value(0.185));  // the XRG's front tyre
    EXPECT_EQ(t.DataValue[24], Value(0.1778));
    EXPECT_EQ(t.DataValue[25], Value("spare"));

    FieldTables fresh;
    XFGdefault(fresh);
    for (int i = kXfgFieldCount; i < kTableSlots; ++i) EXPECT_TRUE(fresh.DataValue[i].isEmpty()) << i;
}

TEST(FactoryValues, EveryEntryFitsItsFieldsStoredForm) {
    for (const auto* table : {kXrgFactory.data(), kXrtFactory.data(), kXfgFactory.data()}) {
        const int count = table == kXfgFactory.data() ? kXfgFieldCount : kFieldCount;
        for (int i = 0; i < count; ++i) {
            const Value v = factoryValue(table[i]);
            if (kFields[i].type == kTypeByte) {
                EXPECT_NE(v.getIf<std::int16_t>(), nullptr) << i;
                EXPECT_NO_THROW(toByte(v, NumberFormat{})) << i;
            } else {
                EXPECT_NO_THROW(toSingle(v, NumberFormat{})) << i;
            }
        }
    }
}

}  // namespace
}  // namespace morvaine
