// The car fields: the one list of the 25 parameters the editor knows, with their stored forms, the
// per-car address maps and the controls that show them. Everything that moves a field reads this table.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "base/value.h"
#include "game/stored_type.h"

namespace morvaine {

inline constexpr int kFieldCount = 25;   // field indices 0..24
inline constexpr int kTableSlots = 30;   // the field tables have 30 slots; 25..29 are never used
inline constexpr int kXfgFieldCount = 21;  // the XFG has fields 0..20 (one set of tyres)

// The fields in field order: a field's index is its FieldId's number. Loops over every field keep an
// int index; the code that means one particular field names it.
enum class FieldId : int {
    EngineType,
    Cylinders,
    Displacement,
    Turbo,
    Boost,
    GeneralPower,
    PowerBandWidth,
    PowerCurve,
    Redline,
    Revtime,
    CarType,
    Weight,
    Drivetrain,
    MaxGears,
    EnginePosFR,
    EnginePosUD,
    SpokeNum,
    WheelsizeR,
    TireProfileR,
    RimDiameterR,
    RimWidthR,
    WheelsizeF,
    TireProfileF,
    RimDiameterF,
    RimWidthF,
};
constexpr int indexOf(FieldId field) { return static_cast<int>(field); }
constexpr std::size_t slotOf(FieldId field) { return static_cast<std::size_t>(field); }
static_assert(indexOf(FieldId::RimWidthF) + 1 == kFieldCount);
static_assert(indexOf(FieldId::RimWidthR) + 1 == kXfgFieldCount);

// Catalogue indices of the three editable cars.
inline constexpr std::int16_t kCarXFG = 1;
inline constexpr std::int16_t kCarXRG = 2;
inline constexpr std::int16_t kCarXRT = 3;

struct FieldInfo {
    std::string_view name;
    StoredType type;                     // Byte or Single
    std::optional<std::int32_t> xfg;     // game address per car; the XFG has no fields 21..24
    std::int32_t xrg;
    std::int32_t xrt;
};
extern const std::array<FieldInfo, kFieldCount> kFields;

// The six drop-down lists Data_cmb(0..5): the field each shows, the offset between list position and
// raw value (raw = position + offset), and its items.
struct ListInfo {
    int field;
    std::int16_t offset;
    std::span<const std::string_view> items;
};
inline constexpr int kListCount = 6;
extern const std::array<ListInfo, kListCount> kLists;

// Raw values by field index, as DataValue holds them.
using FieldValues = std::array<Value, kTableSlots>;

// The field tables: address, type code and raw value of each field, by field index.
struct FieldTables {
    std::array<std::int32_t, kTableSlots> DataAddr{};
    std::array<StoredType, kTableSlots> DataType{};  // the unused slots hold code 0
    FieldValues DataValue{};
};

void setDataTypes(FieldTables& t);
// Each overwrites DataAddr with its car's map (slots 0..20 for the XFG, 0..24 for the XR cars);
// the other slots keep what they held.
void setXFGaddr(FieldTables& t);
void setXRGaddr(FieldTables& t);
void setXRTaddr(FieldTables& t);
// The map of the car with this catalogue index; false (nothing changed) for a car without one.
bool setCARaddr(FieldTables& t, std::int16_t carIndex);
// Number of fields a transfer of this car moves: 21 for the XFG, 25 for the XR cars, 0 otherwise.
int fieldCountOf(std::int16_t carIndex);
// The catalogue index of an editable car by its code: 1 "XFG", 2 "XRG", 3 "XRT"; 0 for any other code.
std::int16_t carOfCode(std::string_view code);

}  // namespace morvaine
