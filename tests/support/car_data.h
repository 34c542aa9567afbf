// What the tests expect of the game's data, written out by hand rather than taken from the program's own
// tables: where every field of the three editable cars lives, how the game stores it and what it ships
// with (the stand-in's table of the game, standin/game_facts.h), the nine car-type record values, and what
// the editor shows after loading each factory car. A test that reaches a field goes through here, so a
// mistake in the program's maps shows as a test that fails.
#pragma once

#include <cmath>
#include <cstdint>
#include <span>
#include <string_view>

#include "base/value.h"
#include "cardata/fields.h"
#include "standin/game_facts.h"
#include "support/fake_game.h"

namespace morvaine::testing {

// A field's address in the game for an editable car (1 XFG, 2 XRG, 3 XRT).
inline std::uint32_t fieldAddress(std::int16_t car, int field) { return facts::fieldAddress(car, field); }

// The fields of an editable car in field order (21 for the XFG, 25 for the XR cars); empty for another car.
inline std::span<const facts::FieldFact> carFields(std::int16_t car) { return facts::carFields(car); }

// The factory car as the game holds it: every field's byte or 32-bit float at its address.
inline void putFactoryCar(FakeGame& game, std::int16_t car) {
    for (const facts::FieldFact& f : facts::carFields(car)) {
        if (f.isByte)
            game.putBytes(f.address, {f.storedByte()});
        else
            game.putFloat(f.address, f.storedFloat());
    }
}

// What a factory restore leaves in a field's DataValue slot: a whole number as a 16-bit integer, any
// other number as the 64-bit float.
inline Value restoredSlot(const facts::FieldFact& f) {
    if (std::trunc(f.factory) == f.factory) return Value(static_cast<std::int16_t>(f.factory));
    return Value(f.factory);
}

// One of the nine car-type record fields: what Apply writes there and what the factory restore puts back.
struct CarTypeValue {
    std::uint32_t address;
    bool isByte;
    float applied;
    float factory;
};
inline constexpr CarTypeValue kCarTypeValues[] = {
    {0x5680DF, true, 8, 7},           // record 2, offset 15
    {0x5680E3, true, 12, 4},          // record 2, offset 19
    {0x5680E8, false, 12000, 2000},   // record 2, offset 24
    {0x568123, true, 12, 4},          // record 3, offset 19
    {0x568128, false, 12000, 2000},   // record 3, offset 24
    {0x568164, false, 1000, 2000},    // record 4, offset 20
    {0x568168, false, 12000, 3000},   // record 4, offset 24
    {0x5681A4, false, 1000, 1000},    // record 5, offset 20
    {0x5681A8, false, 12000, 8000},   // record 5, offset 24
};

// A control of the editor and what it shows. For a list, `text` is the chosen item and `position` its
// place in the list; other controls have position -1.
enum class Shown { Text, List, Tyre };  // Data_txt, Data_cmb, Data_WHL
struct ShownField {
    int field;
    Shown kind;
    int index;  // of the control in its array
    std::string_view text;
    int position = -1;
};

// Every field of a factory car as the editor shows it after loading it: floats with at most 7 significant
// digits, General Power, PowerCurve and both engine positions rounded to 4 decimals, tyre widths in mm
// (the 32-bit product with 1000), profiles in per cent, rim radii as diameters in inches (2 decimals).
// The rim widths sit in hidden boxes, but they are loaded like the rest.
inline constexpr ShownField kXfgFactoryShown[] = {
    {0, Shown::List, 0, "inline", 0},     {1, Shown::List, 1, "4", 3},
    {2, Shown::Text, 2, "1298.392"},      {3, Shown::List, 2, "Off", 0},
    {4, Shown::Text, 4, "1"},             {5, Shown::Text, 5, "0.86"},
    {6, Shown::Text, 6, "1"},             {7, Shown::Text, 7, "0.6"},
    {8, Shown::Text, 8, "1"},             {9, Shown::Text, 9, "1"},
    {10, Shown::List, 3, "2- Saloon", 2}, {11, Shown::Text, 11, "10.96"},
    {12, Shown::List, 4, "FWD", 1},       {13, Shown::Text, 13, "7"},
    {14, Shown::Text, 14, "1.0685"},      {15, Shown::Text, 15, "0.1071"},
    {16, Shown::List, 5, "6", 6},         {17, Shown::Tyre, 3, "185"},
    {18, Shown::Tyre, 4, "50"},           {19, Shown::Tyre, 5, "15"},
    {20, Shown::Text, 20, "0.1778"},
};
inline constexpr ShownField kXrgFactoryShown[] = {
    {0, Shown::List, 0, "inline", 0},     {1, Shown::List, 1, "4", 3},
    {2, Shown::Text, 2, "1800"},          {3, Shown::List, 2, "Off", 0},
    {4, Shown::Text, 4, "1"},             {5, Shown::Text, 5, "0.8543"},
    {6, Shown::Text, 6, "1"},             {7, Shown::Text, 7, "0.5625"},
    {8, Shown::Text, 8, "1"},             {9, Shown::Text, 9, "1"},
    {10, Shown::List, 3, "2- Saloon", 2}, {11, Shown::Text, 11, "14.1"},
    {12, Shown::List, 4, "RWD", 0},       {13, Shown::Text, 13, "7"},
    {14, Shown::Text, 14, "1.1714"},      {15, Shown::Text, 15, "0.458"},
    {16, Shown::List, 5, "7", 7},         {17, Shown::Tyre, 3, "220"},
    {18, Shown::Tyre, 4, "50"},           {19, Shown::Tyre, 5, "16"},
    {20, Shown::Text, 20, "0.1905"},      {21, Shown::Tyre, 0, "185"},
    {22, Shown::Tyre, 1, "55"},           {23, Shown::Tyre, 2, "16"},
    {24, Shown::Text, 24, "0.1778"},
};
inline constexpr ShownField kXrtFactoryShown[] = {
    {0, Shown::List, 0, "inline", 0},      {1, Shown::List, 1, "4", 3},
    {2, Shown::Text, 2, "2000"},           {3, Shown::List, 2, "On", 1},
    {4, Shown::Text, 4, "0.85"},           {5, Shown::Text, 5, "0.71"},
    {6, Shown::Text, 6, "1.2"},            {7, Shown::Text, 7, "0.5"},
    {8, Shown::Text, 8, "1"},              {9, Shown::Text, 9, "1"},
    {10, Shown::List, 3, "1- Touring", 1}, {11, Shown::Text, 11, "14.1"},
    {12, Shown::List, 4, "RWD", 0},        {13, Shown::Text, 13, "7"},
    {14, Shown::Text, 14, "1.1714"},       {15, Shown::Text, 15, "0.458"},
    {16, Shown::List, 5, "5", 5},          {17, Shown::Tyre, 3, "245"},
    {18, Shown::Tyre, 4, "40"},            {19, Shown::Tyre, 5, "17"},
    {20, Shown::Text, 20, "0.2286"},       {21, Shown::Tyre, 0, "225"},
    {22, Shown::Tyre, 1, "45"},            {23, Shown::Tyre, 2, "17"},
    {24, Shown::Text, 24, "0.2032"},
};

inline std::span<const ShownField> factoryShown(std::int16_t car) {
    if (car == kCarXFG) return kXfgFactoryShown;
    if (car == kCarXRG) return kXrgFactoryShown;
    return kXrtFactoryShown;
}

}  // namespace morvaine::testing
