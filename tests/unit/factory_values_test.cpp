/*
 * Checks the factory numbers of the three editable cars and their way into the field tables.
 * factoryValue turns one listed number into a Value, and the XFGdefault, XRGdefault and XRTdefault
 * calls fill DataValue with them. Those calls write over whatever the tables already hold, so
 * their order matters when the same tables are used again. The later tests go through the listed
 * tables directly, against the facts from support/car_data.h and through the conversions to the
 * stored byte or float.
 */
#include "factory/factory_values.h"

#include <span>
#include <vector>

#include <gtest/gtest.h>

#include "support/car_data.h"
#include "support/field_indices.h"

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
    EXPECT_EQ(t.DataValue[testing::kTireProfileF], Value(0.45000002));
    EXPECT_NE(t.DataValue[testing::kTireProfileF], Value(0.45));
    EXPECT_EQ(t.DataValue[testing::kWheelsizeR], Value(0.24499999));
    EXPECT_NE(t.DataValue[testing::kWheelsizeR], Value(0.245));
    XFGdefault(t);
    EXPECT_EQ(t.DataValue[testing::kRimDiameterR], Value(0.19049999));
    EXPECT_NE(t.DataValue[testing::kRimDiameterR], Value(0.1905));
    // The cast gives the 32-bit float nearest to the listed double. getIf must find a double here,
    // as its result is dereferenced unchecked.
    EXPECT_EQ(static_cast<float>(*t.DataValue[testing::kDisplacement].getIf<double>()), 1298.3925f);
}

TEST(FactoryValues, TheXfgLeavesTheSlotsItDoesNotUse) {
    FieldTables t;
    // The XRG goes first to fill the front tyre slots; the XFG's defaults then end at slot 20, and
    // slots 21 to 25 must come through unchanged.
    XRGdefault(t);
    t.DataValue[25] = Value("spare");
    XFGdefault(t);
    EXPECT_EQ(t.DataValue[testing::kRimWidthR], Value(0.1778));
    EXPECT_EQ(t.DataValue[testing::kWheelsizeF], Value(0.185));  // the XRG's front tyre
    EXPECT_EQ(t.DataValue[testing::kRimWidthF], Value(0.1778));
    EXPECT_EQ(t.DataValue[25], Value("spare"));

    // On new tables the same slots stay empty, which shows that the front values above came from
    // the XRG.
    FieldTables fresh;
    XFGdefault(fresh);
    for (int i = kXfgFieldCount; i < kTableSlots; ++i) EXPECT_TRUE(fresh.DataValue[i].isEmpty()) << i;
}

struct CarTable {
    std::int16_t car;
    std::span<const double> table;
};
std::vector<CarTable> carTables() { return {{kCarXFG, kXfgFactory}, {kCarXRG, kXrgFactory}, {kCarXRT, kXrtFactory}}; }

// Entry by entry against the game's shipped values, exactly as 64-bit floats: a mistyped digit, a
// rounded neighbour (0.1905 for 0.19049999) or two swapped entries all show.
TEST(FactoryValues, EachCarsTableHoldsTheGamesShippedValues) {
    for (const CarTable& c : carTables()) {
        const auto shipped = testing::carFields(c.car);
        // Has to hold before the loop, which uses f.field as an index into the table.
        ASSERT_EQ(c.table.size(), shipped.size()) << "car " << c.car;
        for (const facts::FieldFact& f : shipped)
            EXPECT_EQ(c.table[static_cast<std::size_t>(f.field)], f.factory) << "car " << c.car << ", " << f.name;
    }
}

TEST(FactoryValues, EveryEntryFitsItsFieldsStoredForm) {
    for (const CarTable& c : carTables()) {
        for (const facts::FieldFact& f : testing::carFields(c.car)) {
            const Value v = factoryValue(c.table[static_cast<std::size_t>(f.field)]);
            // A fraction would come out of factoryValue as a double and leave this pointer null;
            // toByte then checks the range by throwing on what a byte can't hold.
            if (f.isByte) {
                EXPECT_NE(v.getIf<std::int16_t>(), nullptr) << "car " << c.car << ", " << f.name;
                EXPECT_NO_THROW(toByte(v, NumberFormat{})) << "car " << c.car << ", " << f.name;
            } else {
                EXPECT_NO_THROW(toSingle(v, NumberFormat{})) << "car " << c.car << ", " << f.name;
            }
        }
    }
}

}  // namespace
}  // namespace morvaine
