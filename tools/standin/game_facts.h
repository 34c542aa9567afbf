// The stand-in's own table of the game's memory (Live for Speed S2 0.5Q): where each field of the three
// editable cars lives, whether the game keeps it in one byte or in a 32-bit float, and the value the game
// ships with; the car-type records and their shipped values; where the loaded car's code sits.
//
// Everything here is typed by hand from the game's facts and never taken from the editor's maps or factory
// tables, and this header includes nothing of the editor. The stand-in places its memory from it and the
// tests take their expectations from it, so a mistake in the editor's tables (or in this one) shows as a
// disagreement instead of being copied to both sides.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <span>
#include <stdexcept>
#include <string_view>

namespace morvaine::facts {

// The three cars that have fields, by their catalogue index.
inline constexpr int kXFG = 1;
inline constexpr int kXRG = 2;
inline constexpr int kXRT = 3;

// The loaded car's code: three bytes from here, one character each; 0 in the first means no car.
inline constexpr std::uint32_t kCarCodeAddress = 0x60EC00;

// One field of one car. `factory` is the value as the game ships it, written as the shortest decimal of the
// 64-bit float nearest to it; the game holds it as one byte (whole numbers only) or as the nearest 32-bit
// float.
struct FieldFact {
    int field;
    std::string_view name;
    std::uint32_t address;
    bool isByte;
    double factory;

    constexpr std::uint32_t size() const { return isByte ? 1u : 4u; }
    constexpr std::uint8_t storedByte() const { return static_cast<std::uint8_t>(factory); }
    constexpr float storedFloat() const { return static_cast<float>(factory); }
};

// The XFG has one set of tyres (fields 17..20).
inline constexpr FieldFact kXfgFields[] = {
    {0, "EngineType", 0x5500E9, true, 0},
    {1, "Cylinders", 0x5500E8, true, 4},
    {2, "Displacement", 0x5500E4, false, 1298.3925},
    {3, "Turbo", 0x5500DC, true, 12},
    {4, "Boost", 0x5500EC, false, 1},
    {5, "General Power", 0x5500F0, false, 0.86},
    {6, "PowerBand Width", 0x5500F4, false, 1},
    {7, "PowerCurve", 0x5500FC, false, 0.6},
    {8, "Redline", 0x5500F8, false, 1},
    {9, "Revtime", 0x550100, false, 1},
    {10, "CarType", 0x5500A8, true, 2},
    {11, "Weight", 0x5500D8, false, 10.96},
    {12, "Drivetrain", 0x5500D4, true, 2},
    {13, "MaxGears", 0x550598, true, 7},
    {14, "EnginePos (F/R)", 0x55051C, false, 1.0684519},
    {15, "EnginePos (U/D)", 0x550520, false, 0.1071428955},
    {16, "SpokeNum", 0x5509D4, true, 6},
    {17, "Wheelsize R", 0x550994, false, 0.185},
    {18, "TireProfile R", 0x550998, false, 0.5},
    {19, "RimDiameter R", 0x55099C, false, 0.19049999},
    {20, "RimWidth R", 0x5509A0, false, 0.1778},
};

// The XR cars have rear tyres (17..20) and front tyres (21..24).
inline constexpr FieldFact kXrgFields[] = {
    {0, "EngineType", 0x551BF1, true, 0},
    {1, "Cylinders", 0x551BF0, true, 4},
    {2, "Displacement", 0x551BEC, false, 1800},
    {3, "Turbo", 0x551BE4, true, 12},
    {4, "Boost", 0x551BF4, false, 1},
    {5, "General Power", 0x551BF8, false, 0.8543475},
    {6, "PowerBand Width", 0x551BFC, false, 1},
    {7, "PowerCurve", 0x551C04, false, 0.5625002},
    {8, "Redline", 0x551C00, false, 1},
    {9, "Revtime", 0x551C08, false, 1},
    {10, "CarType", 0x551BA4, true, 2},
    {11, "Weight", 0x551BE0, false, 14.1},
    {12, "Drivetrain", 0x551BDC, true, 1},
    {13, "MaxGears", 0x552120, true, 7},
    {14, "EnginePos (F/R)", 0x5520A4, false, 1.1714288},
    {15, "EnginePos (U/D)", 0x5520A8, false, 0.4580000043},
    {16, "SpokeNum", 0x5525BC, true, 7},
    {17, "Wheelsize R", 0x55253C, false, 0.22},
    {18, "TireProfile R", 0x552540, false, 0.5},
    {19, "RimDiameter R", 0x552544, false, 0.2032},
    {20, "RimWidth R", 0x552548, false, 0.1905},
    {21, "Wheelsize F", 0x55257C, false, 0.185},
    {22, "TireProfile F", 0x552580, false, 0.55},
    {23, "RimDiameter F", 0x552584, false, 0.2032},
    {24, "RimWidth F", 0x552588, false, 0.1778},
};

inline constexpr FieldFact kXrtFields[] = {
    {0, "EngineType", 0x553B45, true, 0},
    {1, "Cylinders", 0x553B44, true, 4},
    {2, "Displacement", 0x553B40, false, 2000},
    {3, "Turbo", 0x553B38, true, 13},
    {4, "Boost", 0x553B48, false, 0.85},
    {5, "General Power", 0x553B4C, false, 0.71},
    {6, "PowerBand Width", 0x553B50, false, 1.2},
    {7, "PowerCurve", 0x553B58, false, 0.5},
    {8, "Redline", 0x553B54, false, 1},
    {9, "Revtime", 0x553B5C, false, 1},
    {10, "CarType", 0x553AF8, true, 1},
    {11, "Weight", 0x553B34, false, 14.1},
    {12, "Drivetrain", 0x553B30, true, 1},
    {13, "MaxGears", 0x554104, true, 7},
    {14, "EnginePos (F/R)", 0x554088, false, 1.1714288},
    {15, "EnginePos (U/D)", 0x55408C, false, 0.4580000043},
    {16, "SpokeNum", 0x5545A0, true, 5},
    {17, "Wheelsize R", 0x554520, false, 0.24499999},
    {18, "TireProfile R", 0x554524, false, 0.4},
    {19, "RimDiameter R", 0x554528, false, 0.2159},
    {20, "RimWidth R", 0x55452C, false, 0.2286},
    {21, "Wheelsize F", 0x554560, false, 0.225},
    {22, "TireProfile F", 0x554564, false, 0.45000002},
    {23, "RimDiameter F", 0x554568, false, 0.2159},
    {24, "RimWidth F", 0x55456C, false, 0.2032},
};

// The most fields any car has.
inline constexpr int kMostFields = 25;

// The fields of a car in field order (row i is field i); empty for a car without fields.
constexpr std::span<const FieldFact> carFields(int car) {
    switch (car) {
    case kXFG: return kXfgFields;
    case kXRG: return kXrgFields;
    case kXRT: return kXrtFields;
    default: return {};
    }
}

// The field of a car, or nullptr when the car has no such field.
constexpr const FieldFact* findField(int car, int field) {
    const auto fields = carFields(car);
    if (field < 0 || static_cast<std::size_t>(field) >= fields.size()) return nullptr;
    return &fields[static_cast<std::size_t>(field)];
}

// A field's address; asking for a field the car does not have is a mistake of the caller.
constexpr std::uint32_t fieldAddress(int car, int field) {
    const FieldFact* f = findField(car, field);
    if (!f) throw std::out_of_range("the car has no such field");
    return f->address;
}

// The code the game keeps for a car with fields, and the car a code names (0: none of the three).
constexpr std::string_view carCode(int car) {
    switch (car) {
    case kXFG: return "XFG";
    case kXRG: return "XRG";
    case kXRT: return "XRT";
    default: return {};
    }
}
constexpr int carOfCode(std::string_view code) {
    for (int car : {kXFG, kXRG, kXRT})
        if (code == carCode(car)) return car;
    return 0;
}

// The car-type records: one of 64 bytes per car type 0..11, record n at kCarTypeTable + 64 * n.
inline constexpr std::uint32_t kCarTypeTable = 0x568050;
inline constexpr std::uint32_t kCarTypeRecordSize = 64;
inline constexpr int kCarTypeCount = 12;
inline constexpr std::string_view kCarTypeLabels[kCarTypeCount] = {
    "Bike",       "Touring car", "Saloon",     "Buggy",       "Formula 1", "GT",
    "Hire kart",  "100cc kart",  "125cc kart", "250cc kart",  "FSAE (aero)", "FSAE",
};

// The nine record fields an editor changes, with the values the game ships in them.
struct CarTypeFact {
    std::uint32_t address;
    int record;
    int offset;
    bool isByte;
    int factory;

    constexpr std::uint32_t size() const { return isByte ? 1u : 4u; }
};
inline constexpr CarTypeFact kCarTypeFields[] = {
    {0x5680DF, 2, 15, true, 7},
    {0x5680E3, 2, 19, true, 4},
    {0x5680E8, 2, 24, false, 2000},
    {0x568123, 3, 19, true, 4},
    {0x568128, 3, 24, false, 2000},
    {0x568164, 4, 20, false, 2000},
    {0x568168, 4, 24, false, 3000},
    {0x5681A4, 5, 20, false, 1000},
    {0x5681A8, 5, 24, false, 8000},
};

// The table checks itself where its facts say the same thing twice.
namespace check {
constexpr bool rowsFollowTheFieldIndex(std::span<const FieldFact> fields) {
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (fields[i].field != static_cast<int>(i)) return false;
    return true;
}
constexpr bool sameNamesAndTypes(std::span<const FieldFact> a, std::span<const FieldFact> b) {
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
        if (a[i].name != b[i].name || a[i].isByte != b[i].isByte) return false;
    return true;
}
constexpr bool recordsHoldTheirFields() {
    for (const CarTypeFact& t : kCarTypeFields)
        if (t.address != kCarTypeTable + kCarTypeRecordSize * static_cast<std::uint32_t>(t.record) +
                             static_cast<std::uint32_t>(t.offset))
            return false;
    return true;
}
}  // namespace check

static_assert(std::size(kXfgFields) == 21 && std::size(kXrgFields) == 25 && std::size(kXrtFields) == 25);
static_assert(check::rowsFollowTheFieldIndex(kXfgFields) && check::rowsFollowTheFieldIndex(kXrgFields) &&
              check::rowsFollowTheFieldIndex(kXrtFields));
static_assert(check::sameNamesAndTypes(kXfgFields, kXrgFields) && check::sameNamesAndTypes(kXrgFields, kXrtFields));
static_assert(check::recordsHoldTheirFields());

}  // namespace morvaine::facts
