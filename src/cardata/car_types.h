// The game's car-type records: one 64-byte record per car type at 0x568050 + 64 * n. Apply and the
// factory restore write the same nine places, in this order, with their own values.
#pragma once

#include <array>
#include <cstdint>

#include "game/stored_type.h"

namespace morvaine {

inline constexpr std::int32_t kCarTypeTable = 0x568050;
inline constexpr std::int32_t kCarTypeRecordSize = 64;

struct CarTypeWrite {
    std::int32_t address;
    StoredType type;             // Byte or Single
    std::int16_t applyValue;     // written by TYPEwrite
    std::int16_t factoryValue;   // written by TYPEdefault
};
extern const std::array<CarTypeWrite, 9> kCarTypeWrites;

}  // namespace morvaine
