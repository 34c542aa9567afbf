#include "base/numbers.h"

#include <charconv>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <system_error>
#include <type_traits>

namespace morvaine {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Half to even on the exact double; x - floor(x) is exact, so the tie test is exact too.
double roundToEvenInteger(double x) {
    if (!std::isfinite(x)) return x;
    const double lower = std::floor(x);
    const double diff = x - lower;
    if (diff > 0.5) return lower + 1.0;
    if (diff < 0.5) return lower;
    return std::fmod(lower, 2.0) == 0.0 ? lower : lower + 1.0;
}

// The digits of v cut (not rounded) to `precision` significant ones, in to_chars' exponent form.
template <class F>
std::string cutTowardZero(F v, int precision) {
    // Forty digits of the exact value: the cut below the precision sees them as they are.
    const std::string full = printedDigits(v, 'e', 40);
    const std::size_t exponent = full.find('e');
    std::string mantissa = full.substr(0, (v < 0 ? 1 : 0) + 1 + 1 + static_cast<std::size_t>(precision - 1));
    while (mantissa.back() == '0') mantissa.pop_back();
    if (mantissa.back() == '.') mantissa.pop_back();
    return mantissa + full.substr(exponent);
}

// to_chars in the %G style, then the program's spelling: upper-case exponent, the user's separator.
template <class F>
std::string formatFloat(F v, int precision, NumberFormat fmt) {
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v > 0 ? "Inf" : "-Inf";
    if (v == 0) return "0";  // also -0, which the user would only find puzzling
    std::string s = printedDigits(v, 'g', precision);
    // The nearest 15 digits of the very largest doubles lie beyond the double range (DBL_MAX would show as
    // 1.79769313486232E+308), and a text that nothing reads back would turn a finite value into "not a
    // number" in a box or a preset file. Those few show their digits cut toward zero instead: still within
    // one unit of the last digit shown, and read back as a finite number.
    F back{};
    if (std::from_chars(s.data(), s.data() + s.size(), back).ec == std::errc::result_out_of_range)
        s = cutTowardZero(v, precision);
    for (char& c : s) {
        if (c == 'e') c = 'E';
        else if (c == '.') c = fmt.decimalSeparator;
    }
    return s;
}

// Value as a double; empty counts as 0, a text must be a number.
double numberOf(const Value& v, NumberFormat fmt) {
    return std::visit(
        [&](const auto& x) -> double {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, std::monostate>) {
                return 0.0;
            } else if constexpr (std::is_same_v<T, std::string>) {
                auto parsed = parseNumber(x, fmt);
                if (!parsed) throw ConversionError("not a number: \"" + x + "\"");
                return *parsed;
            } else {
                return static_cast<double>(x);
            }
        },
        v.storage());
}

template <class Int>
Int toInteger(const Value& v, NumberFormat fmt) {
    const double x = numberOf(v, fmt);
    if (!std::isfinite(x)) throw ConversionError("not a finite number");
    const double r = roundToEvenInteger(x);
    if (r < static_cast<double>(std::numeric_limits<Int>::min()) ||
        r > static_cast<double>(std::numeric_limits<Int>::max()))
        throw ConversionError("out of range");
    return static_cast<Int>(r);
}

}  // namespace

std::string printedDigits(double v, char conversion, int precision) {
    // printf rather than to_chars with a precision: the same digits (both round the exact binary value),
    // without the hundred-odd kilobytes of tables that to_chars' fixed-precision path links in.
    char text[400];
    const char* const pattern = conversion == 'e' ? "%.*e" : "%.*g";
    const int length = std::snprintf(text, sizeof text, pattern, precision, v);
    if (length < 0) return {};
    return std::string(text, std::min(static_cast<std::size_t>(length), sizeof text - 1));
}

std::optional<double> parseNumber(std::string_view text, NumberFormat fmt) {
    std::size_t b = 0, e = text.size();
    while (b < e && isBlank(text[b])) ++b;
    while (e > b && isBlank(text[e - 1])) --e;
    text = text.substr(b, e - b);

    // Rebuild the number in the form from_chars reads: no '+', '.' as the separator.
    std::string plain;
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        if (text[i] == '-') plain += '-';
        ++i;
    }
    std::size_t mantissaDigits = 0;
    while (i < text.size() && isDigit(text[i])) { plain += text[i++]; ++mantissaDigits; }
    if (i < text.size() && text[i] == fmt.decimalSeparator) {
        plain += '.';
        ++i;
        while (i < text.size() && isDigit(text[i])) { plain += text[i++]; ++mantissaDigits; }
    }
    if (mantissaDigits == 0) return std::nullopt;
    if (i < text.size() && (text[i] == 'E' || text[i] == 'e')) {
        plain += 'e';
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) plain += text[i++];
        std::size_t exponentDigits = 0;
        while (i < text.size() && isDigit(text[i])) { plain += text[i++]; ++exponentDigits; }
        if (exponentDigits == 0) return std::nullopt;
    }
    if (i != text.size()) return std::nullopt;

    double result = 0;
    const auto res = std::from_chars(plain.data(), plain.data() + plain.size(), result);
    if (res.ec != std::errc() || res.ptr != plain.data() + plain.size()) return std::nullopt;
    return result;
}

std::string formatInteger(long long v) { return std::to_string(v); }

std::string formatSingle(float v, NumberFormat fmt) { return formatFloat(v, 7, fmt); }

std::string formatDouble(double v, NumberFormat fmt) { return formatFloat(v, 15, fmt); }

std::string formatDoubleAsSingle(double v, NumberFormat fmt) { return formatFloat(v, 7, fmt); }

std::string toText(const Value& v, NumberFormat fmt) {
    return std::visit(
        [&](const auto& x) -> std::string {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, std::monostate>) return "";
            else if constexpr (std::is_same_v<T, std::string>) return x;
            else if constexpr (std::is_same_v<T, float>) return formatSingle(x, fmt);
            else if constexpr (std::is_same_v<T, double>) return formatDouble(x, fmt);
            else return formatInteger(x);
        },
        v.storage());
}

double toDouble(const Value& v, NumberFormat fmt) { return numberOf(v, fmt); }

std::uint8_t toByte(const Value& v, NumberFormat fmt) { return toInteger<std::uint8_t>(v, fmt); }
std::int16_t toInt16(const Value& v, NumberFormat fmt) { return toInteger<std::int16_t>(v, fmt); }
std::int32_t toInt32(const Value& v, NumberFormat fmt) { return toInteger<std::int32_t>(v, fmt); }

float toSingle(const Value& v, NumberFormat fmt) {
    // A 32-bit float goes back as it is, bit for bit: a trip through a double would quiet a signalling NaN.
    if (const float* single = v.getIf<float>()) return *single;
    const double x = numberOf(v, fmt);
    // NaN and infinities read from the game go back as they came. A finite number fits when it rounds to a
    // finite float: everything below the midpoint between the largest float and 2^128 rounds down to it.
    constexpr double kRoundsToInfinity = 0x1.ffffffp127;
    if (std::isfinite(x) && std::fabs(x) >= kRoundsToInfinity)
        throw ConversionError("out of the range of a 32-bit float");
    return static_cast<float>(x);
}

double roundHalfEven(double x, int decimals) {
    if (!std::isfinite(x)) return x;
    const double scale = std::pow(10.0, decimals);
    const double scaled = x * scale;
    // Beyond 2^52 every double is whole already: nothing left to round.
    if (!(std::fabs(scaled) < 4503599627370496.0)) return x;
    return roundToEvenInteger(scaled) / scale;
}

double roundSevenDigitsHalfEven(double x, int decimals) {
    if (!std::isfinite(x) || x == 0.0 || decimals < 0 || decimals > 7) return x;
    // d.dddddde±x: the seven digits as one integer and the power of ten of the first.
    const std::string printed = printedDigits(std::fabs(x), 'e', 6);
    const char* const buffer = printed.data();
    const char* const end = buffer + printed.size();
    long long digits = 0;
    const char* p = buffer;
    for (; p != end && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9') digits = digits * 10 + (*p - '0');
    int exponent = 0;
    if (p != end) std::from_chars(p + 1 + (p[1] == '+'), end, exponent);
    // The value is digits * 10^(exponent - 6); these many of its last digits lie beyond `decimals`.
    const int dropped = 6 - exponent - decimals;
    if (dropped <= 0) {
        // No digit beyond the decimals: the seven digits are the number.
        double seven = 0.0;
        std::from_chars(buffer, end, seven);
        return x < 0 ? -seven : seven;
    }
    long long kept = 0;
    if (dropped <= 7) {
        long long unit = 1;
        for (int i = 0; i < dropped; ++i) unit *= 10;
        kept = digits / unit;
        const long long rest = digits % unit;
        if (2 * rest > unit || (2 * rest == unit && kept % 2 != 0)) ++kept;
    }
    const double rounded = static_cast<double>(kept) / std::pow(10.0, decimals);
    return x < 0 ? -rounded : rounded;
}

}  // namespace morvaine
