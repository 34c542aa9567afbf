// The fields' display names: one table for the editor's labels, the comparison's rows, the history's
// changes and the accessible names of the boxes.
//
// Fields 0..16 carry the captions the editor's name column has always shown, byte for byte (the two blanks
// in "EnginePos  (F/R)" included). The tyre boxes and the hidden rim widths have no caption of their own in
// the window (a group box says "Tire Rear" or "Tire Front"), so they are named here with the set and the
// unit the box shows: millimetres, per cent, inches, and metres for a rim width. The XFG has one set of
// tyres, captioned "Tire", so its fields 17..20 are named without "Rear".
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "cardata/fields.h"

namespace morvaine {

inline constexpr std::array<std::string_view, kFieldCount> kFieldNames = {
    "EngineType",
    "Cylinders",
    "Displacement",
    "Turbo",
    "Boost",
    "General Power",
    "PowerBand Width",
    "PowerCurve",
    "Redline",
    "Revtime",
    "CarType",
    "Weight",
    "Drivetrain",
    "MaxGears",
    "EnginePos  (F/R)",
    "EnginePos  (U/D)",
    "SpokeNum",
    "Rear tire width (mm)",
    "Rear tire profile (%)",
    "Rear rim diameter (in)",
    "Rear rim width (m)",
    "Front tire width (mm)",
    "Front tire profile (%)",
    "Front rim diameter (in)",
    "Front rim width (m)",
};

// The name of a field as shown for this car: the XFG's single tyre set without "Rear". Empty for an index
// outside 0..24.
std::string_view fieldDisplayName(int field, std::int16_t carIndex);

}  // namespace morvaine
