// One field shown alone, as a load shows it, and the bytes the game stores for a value.
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cardata/field_display.h"

namespace morvaine {
namespace {

Value byte(int v) { return Value(static_cast<std::uint8_t>(v)); }

TEST(FieldDisplay, AFieldShowsAsItsBoxWouldShowItWhateverTheOthersHold) {
    // `raw` has the form the game stores, a byte or a 32-bit float, and `text` is written with the
    // row's own separator.
    struct Case { int field; Value raw; char separator; std::string text; };
    // A list's text is the item at the byte less the list's offset: Turbo starts at 12, so 13
    // gives item 1, "On". Tyre boxes change the unit: 0.205 m shows as 205 mm, 0.55 as 55 per
    // cent, and 0.2032 m as 0.2032 * 1000 / 12.7 = 16 inches.
    const std::vector<Case> cases = {
        {0, byte(2), '.', "V"},
        {1, byte(12), '.', "12"},
        {3, byte(13), '.', "On"},
        {10, byte(11), '.', "11- FSAE"},
        {12, byte(3), '.', "AWD"},
        {16, byte(0), '.', "0"},
        {2, Value(1298.3925f), ',', "1298,392"},
        {5, Value(0.8543475f), '.', "0.8543"},
        {11, Value(std::numeric_limits<float>::infinity()), '.', "Inf"},
        {17, Value(0.205f), '.', "205"},
        {18, Value(0.55f), ',', "55"},
        {19, Value(0.2032f), '.', "16"},
        {20, Value(0.1905f), ',', "0,1905"},
        {21, Value(0.185f), '.', "185"},
        {24, Value(0.1778f), '.', "0.1778"},
        // A byte the list has no item for is given as it is.
        {3, byte(200), '.', "200"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        FieldValues raw{};  // every other slot empty, which no list can show
        raw[static_cast<std::size_t>(c.field)] = c.raw;
        EXPECT_EQ(fieldDisplayText(raw, c.field, NumberFormat{c.separator}), c.text);
    }
}

TEST(FieldDisplay, StoredBytesAreWhatWriteAnyStores) {
    using Bytes = std::vector<std::uint8_t>;
    EXPECT_EQ(storedBytes(Value("255"), StoredType{1}, NumberFormat{}), Bytes{255});
    EXPECT_EQ(storedBytes(Value(std::int16_t{12}), StoredType{1}, NumberFormat{}), Bytes{12});
    // 255 is the largest value a byte holds. Out of range gives nullopt, not a wrapped byte: 256
    // must not become 0, nor -1 become 255.
    EXPECT_EQ(storedBytes(Value("256"), StoredType{1}, NumberFormat{}), std::nullopt);
    EXPECT_EQ(storedBytes(Value(-1.0), StoredType{1}, NumberFormat{}), std::nullopt);
    // The lowest byte comes first: 1.0f has the bits 0x3F800000 and is stored as 00 00 80 3F.
    EXPECT_EQ(storedBytes(Value(1.0f), StoredType{4}, NumberFormat{}), (Bytes{0x00, 0x00, 0x80, 0x3F}));
    EXPECT_EQ(storedBytes(Value("1,5"), StoredType{4}, NumberFormat{','}), (Bytes{0x00, 0x00, 0xC0, 0x3F}));
    // Above the largest float, about 3.4e38, so it is refused instead of being stored as infinity.
    EXPECT_EQ(storedBytes(Value("1e39"), StoredType{4}, NumberFormat{}), std::nullopt);
    // storedValue goes the other way, from bytes to a Value: 0x3FC00000 is 1.5f.
    EXPECT_EQ(storedValue(Bytes{0x00, 0x00, 0xC0, 0x3F}, StoredType{4}), Value(1.5f));
    EXPECT_EQ(storedValue(Bytes{7}, StoredType{1}), byte(7));
}

}  // namespace
}  // namespace morvaine
