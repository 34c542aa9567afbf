/*
 * Looks up a field's caption, with a separate set for the tyres of the XFG.
 */
#include "cardata/field_names.h"

namespace morvaine {

namespace {

constexpr std::array<std::string_view, 4> kSingleTyreSetNames = {
    "Tire width (mm)",
    "Tire profile (%)",
    "Rim diameter (in)",
    "Rim width (m)",
};
constexpr int kFirstRearTyreField = indexOf(FieldId::WheelsizeR);

}  // namespace

std::string_view fieldDisplayName(int field, std::int16_t carIndex) {
    if (field < 0 || field >= kFieldCount) return {};
    // For the XFG, field 18 gives index 1, "Tire profile (%)"; for other cars it is "Rear tire
    // profile (%)".
    if (carIndex == kCarXFG && field >= kFirstRearTyreField && field < kFirstRearTyreField + 4)
        return kSingleTyreSetNames[static_cast<std::size_t>(field - kFirstRearTyreField)];
    return kFieldNames[static_cast<std::size_t>(field)];
}

}  // namespace morvaine
