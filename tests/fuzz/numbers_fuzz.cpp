// The number conversions against independent references, for both decimal separators.
//
// Every input is taken three ways: as a text (parsed, and converted to the integer kinds), and its first
// bytes as the bit pattern of a 64-bit and of a 32-bit float (formatted, parsed back, rounded, converted).
// - A text is a number exactly when the C library's strtod (which knows only '.') reads all of it, after
//   the user's separator is put in the place of '.', as a finite value; and then it is strtod's value.
//   A text without a separator means the same under both separators.
// - A formatted finite number parses back to the value of its shown digits: to the correctly rounded 15
//   (64-bit) or 7 (32-bit) significant digits, or, where that rounding lies beyond the largest double,
//   to the digits cut toward zero; and the parsed value formats to the same text.
// - To an integer kind: the value rounded half to even (nearbyint in the default rounding mode), or a
//   failure exactly when that lies outside the kind's range or the value is not finite.
// - roundHalfEven(x, n) stays within half a unit of the n-th decimal (plus the error of scaling by 10^n)
//   and rounding its result again changes nothing.
#include <cerrno>
#include <cfenv>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "base/numbers.h"

namespace morvaine {
namespace {

constexpr NumberFormat kFormats[] = {NumberFormat{'.'}, NumberFormat{','}};

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "numbers oracle failed: %s\n", what.c_str());
    std::abort();
}

std::string show(double x) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.17g", x);
    return buf;
}

// strtod's reading of a text in the user's form, or nothing when it is no finite number.
std::optional<double> referenceParse(std::string_view text, NumberFormat fmt) {
    std::string plain;
    for (char c : text) {
        if (c == fmt.decimalSeparator) plain += '.';
        else if ((c >= '0' && c <= '9') || c == ' ' || c == '\t' || c == '+' || c == '-' || c == 'e' || c == 'E')
            plain += c;
        else
            return std::nullopt;  // anything else (the other separator, letters, hex, "inf") is no number here
    }
    while (!plain.empty() && (plain.back() == ' ' || plain.back() == '\t')) plain.pop_back();
    std::size_t start = 0;
    while (start < plain.size() && (plain[start] == ' ' || plain[start] == '\t')) ++start;
    if (start == plain.size()) return std::nullopt;
    const char* begin = plain.c_str() + start;
    char* end = nullptr;
    errno = 0;
    const double value = std::strtod(begin, &end);
    if (end != plain.c_str() + plain.size()) return std::nullopt;
    if (!std::isfinite(value)) return std::nullopt;
    // An underflow to zero of a text that is not zero is no number either (from "1e-400" nothing is left).
    if (errno == ERANGE && value == 0) return std::nullopt;
    return value;
}

bool sameNumber(std::optional<double> a, std::optional<double> b) {
    if (a.has_value() != b.has_value()) return false;
    return !a || *a == *b;
}

template <class Int, class Convert>
void checkInteger(Convert convert, const Value& v, double x, NumberFormat fmt, const char* kind) {
    std::optional<long long> got;
    try {
        got = static_cast<long long>(convert(v, fmt));
    } catch (const ConversionError&) {
    }
    std::optional<long long> expected;
    if (std::isfinite(x)) {
        const double r = std::nearbyint(x);
        if (r >= static_cast<double>(std::numeric_limits<Int>::min()) &&
            r <= static_cast<double>(std::numeric_limits<Int>::max()))
            expected = static_cast<long long>(r);
    }
    if (got != expected)
        fail(std::string(kind) + " of " + show(x) + " (\"" + toText(v, fmt) + "\") gave " +
             (got ? std::to_string(*got) : "a failure") + ", expected " +
             (expected ? std::to_string(*expected) : "a failure"));
}

void checkIntegers(const Value& v, double x, NumberFormat fmt) {
    checkInteger<std::uint8_t>(toByte, v, x, fmt, "toByte");
    checkInteger<std::int16_t>(toInt16, v, x, fmt, "toInt16");
    checkInteger<std::int32_t>(toInt32, v, x, fmt, "toInt32");
}

// The value of x's digits rounded to `digits` significant ones, and the decimal exponent of the first
// digit; nothing for the value when that rounding lies outside the double range.
struct ShownDigits {
    std::optional<double> nearest;
    double truncated;  // the same digits cut toward zero
    int exponent;
};

template <class F>
ShownDigits shownDigits(F x, int digits) {
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific, digits - 1);
    const std::string nearest(buf, res.ptr);
    ShownDigits d;
    d.exponent = std::atoi(nearest.c_str() + nearest.find('e') + 1);
    double v = 0;
    if (std::from_chars(nearest.data(), nearest.data() + nearest.size(), v).ec == std::errc()) d.nearest = v;
    // Cut toward zero: the digits of a much longer rounding, kept to `digits`.
    res = std::to_chars(buf, buf + sizeof buf, static_cast<double>(x), std::chars_format::scientific, 30);
    std::string longForm(buf, res.ptr);
    const std::size_t e = longForm.find('e');
    const std::size_t keep = (longForm[0] == '-' ? 1 : 0) + (digits > 1 ? digits + 1 : 1);
    const std::string cut = longForm.substr(0, keep) + longForm.substr(e);
    std::from_chars(cut.data(), cut.data() + cut.size(), d.truncated);
    return d;
}

template <class F>
void checkFormatted(F x, NumberFormat fmt) {
    constexpr bool single = std::is_same_v<F, float>;
    const std::string text = single ? formatSingle(x, fmt) : formatDouble(x, fmt);
    const std::optional<double> parsed = parseNumber(text, fmt);
    if (!std::isfinite(x)) {
        if (parsed) fail("\"" + text + "\" parses as a number");
        return;
    }
    if (!parsed) fail(show(x) + " formats as \"" + text + "\", which does not parse");
    if (x == 0) {
        if (*parsed != 0) fail("zero formats as \"" + text + "\"");
        return;
    }
    const ShownDigits digits = shownDigits(x, single ? 7 : 15);
    const double expected = digits.nearest ? *digits.nearest : digits.truncated;
    if (*parsed != expected)
        fail(show(x) + " formats as \"" + text + "\", which parses as " + show(*parsed) + ", not " + show(expected));
    const std::string again = single ? formatSingle(static_cast<float>(*parsed), fmt) : formatDouble(*parsed, fmt);
    if (again != text) fail("\"" + text + "\" parsed and formatted again gives \"" + again + "\"");
    // What a preset stores for a field is taken back into the field's stored form without a failure.
    if (single) {
        try {
            if (toSingle(Value(text), fmt) != static_cast<float>(*parsed)) fail("toSingle of \"" + text + "\"");
        } catch (const ConversionError&) {
            fail("\"" + text + "\" does not go back into a 32-bit float");
        }
    }
    if (toText(Value(x), fmt) != text) fail("toText differs from the format of its kind for " + show(x));
}

void checkRounding(double x) {
    for (int n = 0; n <= 15; ++n) {
        const double r = roundHalfEven(x, n);
        if (!std::isfinite(x)) {
            if (!(std::isnan(x) ? std::isnan(r) : r == x)) fail("roundHalfEven changed a non-finite value");
            continue;
        }
        const double scale = std::pow(10.0, n);
        const double slack = 0.5 / scale * (1 + 1e-12) + std::fabs(x) * 1e-15;
        if (!(std::fabs(r - x) <= slack))
            fail("roundHalfEven(" + show(x) + ", " + std::to_string(n) + ") = " + show(r));
        if (roundHalfEven(r, n) != r)
            fail("roundHalfEven(" + show(x) + ", " + std::to_string(n) + ") = " + show(r) + " rounds again differently");
    }
}

void checkText(std::string_view text) {
    std::optional<double> byFormat[2];
    for (int i = 0; i < 2; ++i) {
        const NumberFormat fmt = kFormats[i];
        const std::optional<double> parsed = parseNumber(text, fmt);
        const std::optional<double> expected = referenceParse(text, fmt);
        if (!sameNumber(parsed, expected))
            fail("\"" + std::string(text) + "\" with '" + fmt.decimalSeparator + "' parses as " +
                 (parsed ? show(*parsed) : "no number") + ", expected " + (expected ? show(*expected) : "no number"));
        byFormat[i] = parsed;
        const Value v{std::string(text)};
        if (parsed) {
            checkIntegers(v, *parsed, fmt);
            checkFormatted(*parsed, fmt);
        } else {
            checkIntegers(v, std::numeric_limits<double>::quiet_NaN(), fmt);  // a text that is no number fails
        }
    }
    if (text.find_first_of(".,") == std::string_view::npos && !sameNumber(byFormat[0], byFormat[1]))
        fail("\"" + std::string(text) + "\" means something else under the other separator");
}

}  // namespace
}  // namespace morvaine

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace morvaine;
    if (std::fegetround() != FE_TONEAREST) fail("the rounding mode is not to nearest");
    // Texts longer than any number a user types only slow the search down.
    if (size <= 256) checkText(std::string_view(reinterpret_cast<const char*>(data), size));
    if (size >= sizeof(double)) {
        double d;
        std::memcpy(&d, data, sizeof d);
        for (NumberFormat fmt : kFormats) {
            checkFormatted(d, fmt);
            checkIntegers(Value(d), d, fmt);
        }
        checkRounding(d);
    }
    if (size >= sizeof(float)) {
        float f;
        std::memcpy(&f, data, sizeof f);
        for (NumberFormat fmt : kFormats) {
            checkFormatted(f, fmt);
            checkIntegers(Value(f), f, fmt);
        }
        checkRounding(f);
    }
    return 0;
}
