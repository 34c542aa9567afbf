/*
 * Checks the conversions between numbers, their texts and Value cells: parsing, formatting,
 * conversion to the integer and float kinds, and rounding to decimals. Several tables are written
 * once with '.' and run for each entry of kFormats, with localised rewriting both the input and
 * the expected text. Failed conversions show up in two ways, as an empty optional from parseNumber
 * and as a ConversionError from the to... functions. The limits of each kind and exact ties get
 * cases of their own, since rounding and range checks meet there.
 */
#include "base/numbers.h"

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace morvaine {
namespace {

constexpr NumberFormat kDot{'.'};
constexpr NumberFormat kComma{','};
const NumberFormat kFormats[] = {kDot, kComma};

// Writes a number text with the given separator: the cases are written once with '.'.
std::string localised(std::string text, NumberFormat fmt) {
    // Every '.' is replaced, so a table meant for this helper can use the point only as a decimal
    // separator. Texts without one, such as "1E-05" or "NaN", come back unchanged.
    for (char& c : text)
        if (c == '.') c = fmt.decimalSeparator;
    return text;
}

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

TEST(ParseNumber, AcceptsNumbersInTheUsersForm) {
    struct Case { std::string text; double expected; };
    const std::vector<Case> cases = {
        {"12", 12},        {" 12\t", 12},      {"-3.5", -3.5},       {"+0.25", 0.25},
        {".5", 0.5},       {"7.", 7},          {"1.5E+03", 1500},    {"2e-2", 0.02},
        {"-0", 0},         {"1298.3925", 1298.3925},
    };
    for (NumberFormat fmt : kFormats) {
        for (const auto& c : cases) {
            const auto text = localised(c.text, fmt);
            const auto parsed = parseNumber(text, fmt);
            ASSERT_TRUE(parsed.has_value()) << "'" << text << "'";
            // The comparison allows a few units in the last place and takes -0 and 0 as equal, so
            // the "-0" case does not check the sign.
            EXPECT_DOUBLE_EQ(*parsed, c.expected) << "'" << text << "'";
        }
    }
}

// A number needs at least one digit before any exponent, digits after the E, and nothing but
// blanks around it. The spellings formatSingle gives for non-numbers are refused as well, and
// 1e999 fails because it exceeds the double range.
TEST(ParseNumber, RejectsWhatIsNoNumber) {
    const std::vector<std::string> cases = {
        "", " ", "-", "+", ".", "-.", "abc", "12a", "1 2", "1E", "1E+", "E5", "NaN", "Inf", "-Inf", "0x10", "1e999",
    };
    for (NumberFormat fmt : kFormats)
        for (const auto& c : cases) {
            const auto text = localised(c, fmt);
            EXPECT_FALSE(parseNumber(text, fmt).has_value()) << "'" << text << "'";
        }
}

// The other separator makes the text invalid; it is not skipped as a grouping mark, which would
// turn "1,5" into 15.
TEST(ParseNumber, KnowsOnlyTheUsersSeparator) {
    EXPECT_FALSE(parseNumber("1.5", kComma).has_value());
    EXPECT_FALSE(parseNumber("1,5", kDot).has_value());
    EXPECT_EQ(parseNumber("1,5", kComma), 1.5);
}

TEST(FormatNumber, SinglesShowAtMostSevenDigits) {
    struct Case { float v; std::string expected; };
    // Plain notation holds up to seven digits before the separator: 1234567 stays as it is,
    // 12345678 becomes 1.234568E+07. Small values change over between 0.0001 and 0.00001. The
    // float nearest to 1298.3925 is about 1298.39246, hence the final 2 and not 3.
    const std::vector<Case> cases = {
        {0.19049999f, "0.1905"}, {1298.3925f, "1298.392"}, {0.86f, "0.86"},   {0.205f, "0.205"},
        {1.0f, "1"},             {0.0f, "0"},              {-0.0f, "0"},      {-2.5f, "-2.5"},
        {123456789.0f, "1.234568E+08"}, {0.00001f, "1E-05"}, {1234567.0f, "1234567"},
        {12345678.0f, "1.234568E+07"}, {0.0001f, "0.0001"}, {kNaN, "NaN"}, {kInf, "Inf"}, {-kInf, "-Inf"},
    };
    for (NumberFormat fmt : kFormats)
        for (const auto& c : cases) EXPECT_EQ(formatSingle(c.v, fmt), localised(c.expected, fmt)) << c.expected;
}

TEST(FormatNumber, DoublesShowAtMostFifteenDigits) {
    struct Case { double v; std::string expected; };
    // Fifteen digits hide the noise of binary sums, so 0.1 + 0.2 shows as 0.3, but they reveal a
    // float's own error: 0.19049999f widened to double no longer shows as 0.1905.
    const std::vector<Case> cases = {
        {1298.3925, "1298.3925"},
        {0.1 + 0.2, "0.3"},
        {1.0 / 3.0, "0.333333333333333"},
        {static_cast<double>(0.19049999f), "0.190499991178513"},
        {123456789012345678.0, "1.23456789012346E+17"},
        {1e-5, "1E-05"},
        {-42.0, "-42"},
        {std::numeric_limits<double>::quiet_NaN(), "NaN"},
        // Rounded to the nearest 15 digits these would lie beyond the double range; they are cut instead.
        {std::numeric_limits<double>::max(), "1.79769313486231E+308"},
        {-std::numeric_limits<double>::max(), "-1.79769313486231E+308"},
        {1.797693134862315e308, "1.79769313486231E+308"},
        {1.79769313486231e308, "1.79769313486231E+308"},
        {1.7976931348623e308, "1.7976931348623E+308"},
    };
    for (NumberFormat fmt : kFormats)
        for (const auto& c : cases) EXPECT_EQ(formatDouble(c.v, fmt), localised(c.expected, fmt)) << c.expected;
}

TEST(FormatNumber, TheLargestFiniteNumbersReadBackAsShown) {
    const double kMax = std::numeric_limits<double>::max();
    for (NumberFormat fmt : kFormats) {
        for (double v : {kMax, -kMax, std::nextafter(kMax, 0.0), 1.797693134862315e308, 9.99999999999999e307}) {
            const std::string text = formatDouble(v, fmt);
            const auto parsed = parseNumber(text, fmt);
            ASSERT_TRUE(parsed.has_value()) << text;
            EXPECT_EQ(formatDouble(*parsed, fmt), text);
            // Cutting the largest double after 15 digits loses about 5.7e-15 of 1.797..., a
            // relative error near 3.2e-15, which this bound admits.
            EXPECT_LE(std::fabs(*parsed - v), std::fabs(v) * 1e-14) << text;
        }
        const float fMax = std::numeric_limits<float>::max();
        // The largest float, about 3.4028235e38, is shown with its last digits dropped as
        // 3.402823E+38, so reading it back stays inside the float range.
        EXPECT_EQ(toSingle(Value(formatSingle(fMax, fmt)), fmt), 3.402823e38f);
        EXPECT_EQ(toSingle(Value(formatSingle(-fMax, fmt)), fmt), -3.402823e38f);
    }
}

TEST(FormatNumber, ValuesTakeTheirKindsForm) {
    struct Case { Value v; std::string expected; };
    // The kind held decides the digits: the same 0.19049999 shows as 0.1905 from a float and in
    // full from a double.
    const std::vector<Case> cases = {
        {Value(), ""},
        {Value(std::uint8_t{255}), "255"},
        {Value(std::int16_t{-32768}), "-32768"},
        {Value(std::int32_t{2147483647}), "2147483647"},
        {Value(0.19049999f), "0.1905"},
        {Value(0.19049999), "0.19049999"},
        {Value("as typed 1.5"), "as typed 1.5"},
    };
    for (const auto& c : cases) EXPECT_EQ(toText(c.v, kDot), c.expected);
    EXPECT_EQ(toText(Value(0.5f), kComma), "0,5");
    EXPECT_EQ(toText(Value("1.5"), kComma), "1.5");  // a text is never rewritten
}

// An integer conversion: the value it gives, or nothing for a failure.
template <class Convert>
std::optional<long long> attempt(Convert convert, const Value& v, NumberFormat fmt) {
    // Only ConversionError counts as a refusal; any other exception leaves the helper and fails
    // the test. Widening to long long lets one helper serve all three integer kinds.
    try {
        return static_cast<long long>(convert(v, fmt));
    } catch (const ConversionError&) {
        return std::nullopt;
    }
}

TEST(ToInteger, RoundsHalfToEvenThenChecksTheRange) {
    struct Case { Value v; std::optional<long long> expected; };
    const std::optional<long long> fails;
    // Rounding comes before the range check. So -0.5 rounds to 0 and is taken, while -0.51 rounds
    // to -1 and fails; 255.4 gives 255, but 255.5 goes to the even 256 and fails. An empty Value
    // is 0, whereas an empty text is an error.
    const std::vector<Case> byteCases = {
        {Value(2.5), 2},           {Value(3.5), 4},        {Value(255.5), fails},  {Value(-0.5), 0},
        {Value(-0.51), fails},     {Value(255.4), 255},    {Value(std::int16_t{256}), fails},
        {Value(std::int16_t{-1}), fails},                  {Value(0.0), 0},        {Value(), 0},
        {Value("12"), 12},         {Value(" 2.5 "), 2},    {Value("abc"), fails},  {Value(""), fails},
        {Value("-"), fails},       {Value("."), fails},    {Value(kNaN), fails},   {Value(kInf), fails},
        {Value(-kInf), fails},     {Value(std::uint8_t{200}), 200},
    };
    for (NumberFormat fmt : kFormats)
        for (const auto& c : byteCases) {
            Value v = c.v;
            if (auto* t = v.getIf<std::string>()) v = Value(localised(*t, fmt));
            EXPECT_EQ(attempt(toByte, v, fmt), c.expected) << toText(v, fmt);
        }

    // The tie decides at both ends: -32768.5 goes to the even -32768 and fits, 32767.5 goes to
    // 32768 and does not.
    const std::vector<Case> int16Cases = {
        {Value(32767.0), 32767}, {Value(32767.5), fails}, {Value(-32768.5), -32768},
        {Value(-32769.0), fails}, {Value(-1.5), -2},      {Value("1E3"), 1000},
    };
    for (const auto& c : int16Cases) EXPECT_EQ(attempt(toInt16, c.v, kDot), c.expected) << toText(c.v, kDot);

    const std::vector<Case> int32Cases = {
        {Value(2147483647.0), 2147483647LL}, {Value(2147483647.5), fails}, {Value(-2147483648.0), -2147483648LL},
        {Value(-2147483649.0), fails},       {Value(0.5), 0},              {Value(1.5), 2},
    };
    for (const auto& c : int32Cases) EXPECT_EQ(attempt(toInt32, c.v, kDot), c.expected) << toText(c.v, kDot);
}

// An infinity or NaN already held passes through, but a finite number too large for a float throws
// instead of turning into an infinity: 3.4e38 fits, 3.5e38 does not.
TEST(ToSingle, ConvertsNumbersAndTextsAndRefusesTheRest) {
    EXPECT_EQ(toSingle(Value(1298.3925), kDot), 1298.3925f);
    EXPECT_EQ(toSingle(Value("0,205"), kComma), 0.205f);
    EXPECT_EQ(toSingle(Value(std::int16_t{1800}), kDot), 1800.0f);
    EXPECT_EQ(toSingle(Value(), kDot), 0.0f);
    EXPECT_TRUE(std::isnan(toSingle(Value(kNaN), kDot)));
    EXPECT_EQ(toSingle(Value(kInf), kDot), kInf);
    EXPECT_EQ(toSingle(Value(3.4e38), kDot), 3.4e38f);
    EXPECT_THROW(toSingle(Value(3.5e38), kDot), ConversionError);
    EXPECT_THROW(toSingle(Value("-1E39"), kDot), ConversionError);
    EXPECT_THROW(toSingle(Value("abc"), kDot), ConversionError);
    EXPECT_THROW(toSingle(Value("1.5"), kComma), ConversionError);
}

TEST(ToDouble, EmptyIsZeroAndTextMustBeANumber) {
    EXPECT_EQ(toDouble(Value(), kDot), 0.0);
    EXPECT_EQ(toDouble(Value("-1,25"), kComma), -1.25);
    EXPECT_EQ(toDouble(Value(0.5f), kDot), 0.5);
    EXPECT_THROW(toDouble(Value("1,25"), kDot), ConversionError);
}

TEST(RoundHalfEven, RoundsToTheGivenDecimals) {
    struct Case { double x; int decimals; double expected; };
    // 0.125, 0.375 and 0.0625 are exact in binary, so they are true ties: 0.125 goes to 0.12 and
    // 0.375 to 0.38, the even last digit each time.
    const std::vector<Case> cases = {
        {1.23456, 4, 1.2346}, {0.125, 2, 0.12},  {0.375, 2, 0.38}, {2.5, 0, 2},   {3.5, 0, 4},
        {-2.5, 0, -2},        {0.0625, 3, 0.062}, {185.0, 2, 185}, {1e300, 4, 1e300},
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(roundHalfEven(c.x, c.decimals), c.expected) << c.x << " " << c.decimals;
    EXPECT_TRUE(std::isnan(roundHalfEven(std::numeric_limits<double>::quiet_NaN(), 2)));
}

}  // namespace
}  // namespace morvaine

namespace morvaine {
namespace {

// Rounding as the 7-digit text reads, in decimal: the text's own tie goes to the even digit, whichever side
// of it the binary value lies.
TEST(RoundSevenDigitsHalfEven, RoundsTheTextNotTheBinaryValue) {
    // The value is first reduced to seven digits. 0.123450001 reads 0.1234500, a tie that goes to
    // 0.1234, while 0.1234501 keeps its last digit and rounds up to 0.1235. The reduction applies
    // even where the decimals ask for more: 12345678.9 becomes 12345680.
    const struct {
        double x;
        int decimals;
        double rounded;
    } cases[] = {
        {0.12345f, 4, 0.1234},  {0.12345, 4, 0.1234},   {0.12355f, 4, 0.1236},  {0.123450001, 4, 0.1234},
        {0.1234501, 4, 0.1235}, {1.23456f, 4, 1.2346},  {0.123456f, 4, 0.1235}, {-0.12345f, 4, -0.1234},
        {0.00005, 4, 0.0},      {0.00015, 4, 0.0002},   {0.000049999, 4, 0.0},  {1e-12, 4, 0.0},
        {9.99995, 4, 10.0},     {9.99985, 4, 9.9998},   {1234567.0, 4, 1234567.0},
        {12345678.9, 4, 12345680.0}, {0.5, 0, 0.0},     {1.5, 0, 2.0},          {2.5, 0, 2.0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(roundSevenDigitsHalfEven(c.x, c.decimals), c.rounded) << c.x << " to " << c.decimals;
    EXPECT_TRUE(std::isnan(roundSevenDigitsHalfEven(std::nan(""), 4)));
    EXPECT_EQ(roundSevenDigitsHalfEven(-HUGE_VAL, 4), -HUGE_VAL);
}

}  // namespace
}  // namespace morvaine
