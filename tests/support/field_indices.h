// The tests' own names for the game's field indices, the editor's pages and the stored type codes, written
// out by hand from the game's facts (never taken from the program's FieldId or StoredType): a test that
// means the Weight field says kWeight, and a mistake in the program's numbering shows against these.
#pragma once

#include <cstdint>

namespace morvaine::testing {

// Field indices, in field order.
inline constexpr int kEngineType = 0;
inline constexpr int kCylinders = 1;
inline constexpr int kDisplacement = 2;
inline constexpr int kTurbo = 3;
inline constexpr int kBoost = 4;
inline constexpr int kGeneralPower = 5;
inline constexpr int kPowerBandWidth = 6;
inline constexpr int kPowerCurve = 7;
inline constexpr int kRedline = 8;
inline constexpr int kRevtime = 9;
inline constexpr int kCarType = 10;
inline constexpr int kWeight = 11;
inline constexpr int kDrivetrain = 12;
inline constexpr int kMaxGears = 13;
inline constexpr int kEnginePosX = 14;  // EnginePos (F/R), the graph's first coordinate
inline constexpr int kEnginePosY = 15;  // EnginePos (U/D)
inline constexpr int kSpokeNum = 16;
inline constexpr int kWheelsizeR = 17;
inline constexpr int kTireProfileR = 18;
inline constexpr int kRimDiameterR = 19;
inline constexpr int kRimWidthR = 20;
inline constexpr int kWheelsizeF = 21;
inline constexpr int kTireProfileF = 22;
inline constexpr int kRimDiameterF = 23;
inline constexpr int kRimWidthF = 24;

// The drop-down lists Data_cmb(0..5) and the tyre boxes Data_WHL(0..5) the tests name.
inline constexpr int kCylindersList = 1;
inline constexpr int kRearProfileBox = 4;

// The editor's pages, as their buttons are numbered.
inline constexpr int kEnginePage = 0;
inline constexpr int kChassisPage = 1;
inline constexpr int kWheelsPage = 2;
inline constexpr int kPresetsPage = 3;
inline constexpr int kDefaultPage = 4;

// Type codes of the typed reads and writes: the car fields are single bytes or 32-bit floats.
inline constexpr std::int16_t kTypeByte = 1;
inline constexpr std::int16_t kTypeSingle = 4;
// The bare code of one of the program's stored types, to compare with the codes above.
template <class StoredTypeT>
constexpr std::int16_t codeOf(StoredTypeT type) {
    return static_cast<std::int16_t>(type);
}

}  // namespace morvaine::testing
