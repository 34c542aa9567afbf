// What the fuzz targets expect, worked out on their own: the game's facts as the tests know them
// (support/car_data.h) and the C library's conversions, never the program's number functions or tables.
//
// - A text is a number when it is: blanks (space, tab) around, an optional sign, digits with at most one
//   decimal separator and at least one digit, an optional exponent (E or e, optional sign, digits). Its value
//   is strtod's reading of it with the separator made '.'.
// - A number goes into a float field as the 32-bit float nearest to its 64-bit value, and fits when that is
//   finite; into a byte field rounded half to even (nearbyint in the default rounding mode), when 0..255.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "support/car_data.h"
#include "support/fake_game.h"

namespace morvaine::fuzzref {

// The fields the game keeps in one byte; all others are 32-bit floats.
inline bool isByteField(int field) {
    switch (field) {
        case 0: case 1: case 3: case 10: case 12: case 13: case 16: return true;
        default: return false;
    }
}

inline int fieldCount(std::int16_t car) { return car == 1 ? 21 : 25; }
inline const char* carCode(std::int16_t car) { return car == 1 ? "XFG" : car == 2 ? "XRG" : "XRT"; }

// The six drop-down lists in box order: the field each shows, raw = position + offset, and how many items.
struct ListFact {
    int field;
    int offset;
    int items;
};
inline constexpr ListFact kListFacts[6] = {{0, 0, 3}, {1, 1, 12}, {3, 12, 2}, {10, 0, 12}, {12, 1, 3}, {16, 0, 14}};

// The text boxes an Apply reads, by field index, and the tyre boxes Data_WHL 0..5 with their fields.
inline constexpr int kTextBoxFields[] = {2, 4, 5, 6, 7, 8, 9, 11, 13, 14, 15};
inline constexpr int kTyreBoxFields[6] = {21, 22, 23, 17, 18, 19};

inline std::uint32_t bitsOf(float f) {
    std::uint32_t b;
    std::memcpy(&b, &f, 4);
    return b;
}
inline float floatOfBits(std::uint32_t b) {
    float f;
    std::memcpy(&f, &b, 4);
    return f;
}

// The text's value when it is a number written with `separator`.
inline std::optional<double> readNumber(std::string_view text, char separator) {
    std::size_t b = 0, e = text.size();
    while (b < e && (text[b] == ' ' || text[b] == '\t')) ++b;
    while (e > b && (text[e - 1] == ' ' || text[e - 1] == '\t')) --e;
    std::string plain;
    std::size_t i = b;
    auto digit = [&](std::size_t k) { return k < e && text[k] >= '0' && text[k] <= '9'; };
    if (i < e && (text[i] == '+' || text[i] == '-')) plain += text[i++];
    std::size_t digits = 0;
    while (digit(i)) { plain += text[i++]; ++digits; }
    if (i < e && text[i] == separator) {
        plain += '.';
        ++i;
        while (digit(i)) { plain += text[i++]; ++digits; }
    }
    if (digits == 0) return std::nullopt;
    if (i < e && (text[i] == 'E' || text[i] == 'e')) {
        plain += 'e';
        ++i;
        if (i < e && (text[i] == '+' || text[i] == '-')) plain += text[i++];
        std::size_t exponentDigits = 0;
        while (digit(i)) { plain += text[i++]; ++exponentDigits; }
        if (exponentDigits == 0) return std::nullopt;
    }
    if (i != e) return std::nullopt;
    return std::strtod(plain.c_str(), nullptr);
}

// The nearest 32-bit float, when it is finite (a double beyond the float range rounds to an infinity).
inline std::optional<float> nearestFloat(double x) {
    if (!std::isfinite(x)) return std::nullopt;
    const float f = static_cast<float>(x);
    if (!std::isfinite(f)) return std::nullopt;
    return f;
}

inline std::optional<std::uint8_t> nearestByte(double x) {
    if (!std::isfinite(x)) return std::nullopt;
    const double r = std::nearbyint(x);
    if (r < 0 || r > 255) return std::nullopt;
    return static_cast<std::uint8_t>(r);
}

// A 64-bit float as the program shows one: 15 significant digits (%.15G), read back by strtod.
inline double through15Digits(double x) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.15G", x);
    return std::strtod(buf, nullptr);
}

// The four bytes at a float field's address, as the game holds them.
inline std::uint32_t heldBits(const testing::FakeGame& game, std::uint32_t address) {
    std::uint32_t b = 0;
    for (int k = 0; k < 4; ++k) b |= static_cast<std::uint32_t>(game.byteAt(address + k)) << (8 * k);
    return b;
}

}  // namespace morvaine::fuzzref
