// Number <-> text conversions and roundings, the one place where the program's number rules live.
//
// - Text to number uses the user's decimal separator (passed in; read from the system locale at start-up):
//   surrounding blanks, an optional sign, digits with an optional fraction and an optional exponent
//   ("1,5E+03" under ","). Empty text, a lone sign or separator, letters: not a number.
// - Number to text: integers in plain decimal; 32-bit floats with at most 7 significant digits, 64-bit
//   floats with at most 15, trailing zeros and a trailing separator dropped; the exponent form
//   ("1.234568E+08", "1E-05") where the magnitude needs it; NaN and infinities as "NaN", "Inf", "-Inf".
// - To an integer type: round half to even, then check the range. Round(x, n) rounds half to even too.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/value.h"

namespace morvaine {

// The user's decimal separator, '.' or ',' in practice.
struct NumberFormat {
    char decimalSeparator = '.';
};

std::optional<double> parseNumber(std::string_view text, NumberFormat fmt);

// The exact value's digits to `precision` places in the C locale, as printf's %.*g (conversion 'g') or
// %.*e ('e') prints them: correctly rounded, '.' before the fraction, a lower-case exponent.
std::string printedDigits(double v, char conversion, int precision);

std::string formatInteger(long long v);
std::string formatSingle(float v, NumberFormat fmt);
std::string formatDouble(double v, NumberFormat fmt);
// A 64-bit float with the 7 digits of a 32-bit one: a product of a 32-bit value that leaves the float
// range is shown with the digits its float would have.
std::string formatDoubleAsSingle(double v, NumberFormat fmt);

// The standard text form of a value: empty -> "", text unchanged, numbers as above.
std::string toText(const Value& v, NumberFormat fmt);

// A value as a 64-bit float for arithmetic: empty counts as 0, a text is parsed (not a number: throws).
double toDouble(const Value& v, NumberFormat fmt);

// Conversions to the game's stored forms; each throws ConversionError on a value that is not a number
// or lies outside the target's range (after rounding half to even).
std::uint8_t toByte(const Value& v, NumberFormat fmt);
std::int16_t toInt16(const Value& v, NumberFormat fmt);
std::int32_t toInt32(const Value& v, NumberFormat fmt);
float toSingle(const Value& v, NumberFormat fmt);

// Round half to even to the given number of decimals (0 to 15).
double roundHalfEven(double x, int decimals);
// The number as its text of 7 significant digits reads -- the text a preset keeps of a 32-bit float --
// rounded half to even to the given number of decimals (0 to 7), in decimal: a float and its saved text
// round alike, where rounding the binary value would send 0.12345f up and the text "0.12345" down.
double roundSevenDigitsHalfEven(double x, int decimals);

}  // namespace morvaine
