// One field at a time in the two forms the comparison and the history speak of: the text the editor shows
// for it (through the load's own display steps, never a second conversion) and the bytes the game stores.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/numbers.h"
#include "cardata/fields.h"

namespace morvaine {

// The field's box text as a load of these raw values would show it: a text box's text, a list's item text
// (not its position), a tyre box in millimetres, per cent or inches, a rim width as its hidden box holds
// it. A value its box cannot show (a list byte beyond the items) is given in its own text form.
std::string fieldDisplayText(const FieldValues& raw, int field, NumberFormat fmt);

// The bytes WriteANY would store for the value in a field of this type (1: one byte, 4: a 32-bit float,
// little-endian); nothing when the value does not convert.
std::optional<std::vector<std::uint8_t>> storedBytes(const Value& value, std::int16_t type, NumberFormat fmt);
// The value ReadANY gives for these stored bytes: a byte or a 32-bit float.
Value storedValue(const std::vector<std::uint8_t>& bytes, std::int16_t type);

}  // namespace morvaine
