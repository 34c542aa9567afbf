#include "cardata/car_types.h"

namespace morvaine {

namespace {
constexpr StoredType B = StoredType::Byte;
constexpr StoredType F = StoredType::Single;
}  // namespace

// Records 2 to 5 (Saloon, Buggy, Formula 1, GT); the comment gives record and offset.
const std::array<CarTypeWrite, 9> kCarTypeWrites = {{
    //  address   type  apply  factory
    {0x5680DF, B, 8, 7},          // 2, 15
    {0x5680E3, B, 12, 4},         // 2, 19
    {0x5680E8, F, 12000, 2000},   // 2, 24
    {0x568123, B, 12, 4},         // 3, 19
    {0x568128, F, 12000, 2000},   // 3, 24
    {0x568164, F, 1000, 2000},    // 4, 20
    {0x568168, F, 12000, 3000},   // 4, 24
    {0x5681A4, F, 1000, 1000},    // 5, 20
    {0x5681A8, F, 12000, 8000},   // 5, 24
}};

}  // namespace morvaine
