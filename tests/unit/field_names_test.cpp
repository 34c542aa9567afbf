// The one table of field names: the editor's name column keeps its captions byte for byte, the tyre boxes
// and rim widths say which set and which unit, and the XFG's single set is named without "Rear".
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cardata/field_names.h"

namespace morvaine {
namespace {

TEST(FieldNames, EveryFieldHasItsNameForEachCar) {
    struct Case { int field; std::string xr; std::string xfg; };
    const std::vector<Case> cases = {
        {0, "EngineType", "EngineType"},
        {1, "Cylinders", "Cylinders"},
        {2, "Displacement", "Displacement"},
        {3, "Turbo", "Turbo"},
        {4, "Boost", "Boost"},
        {5, "General Power", "General Power"},
        {6, "PowerBand Width", "PowerBand Width"},
        {7, "PowerCurve", "PowerCurve"},
        {8, "Redline", "Redline"},
        {9, "Revtime", "Revtime"},
        {10, "CarType", "CarType"},
        {11, "Weight", "Weight"},
        {12, "Drivetrain", "Drivetrain"},
        {13, "MaxGears", "MaxGears"},
        {14, "EnginePos  (F/R)", "EnginePos  (F/R)"},  // two blanks, as the name column has always had
        {15, "EnginePos  (U/D)", "EnginePos  (U/D)"},
        {16, "SpokeNum", "SpokeNum"},
        {17, "Rear tire width (mm)", "Tire width (mm)"},
        {18, "Rear tire profile (%)", "Tire profile (%)"},
        {19, "Rear rim diameter (in)", "Rim diameter (in)"},
        {20, "Rear rim width (m)", "Rim width (m)"},
        {21, "Front tire width (mm)", ""},
        {22, "Front tire profile (%)", ""},
        {23, "Front rim diameter (in)", ""},
        {24, "Front rim width (m)", ""},
    };
    ASSERT_EQ(cases.size(), kFieldNames.size());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        EXPECT_EQ(kFieldNames[static_cast<std::size_t>(c.field)], c.xr);
        EXPECT_EQ(fieldDisplayName(c.field, kCarXRG), c.xr);
        EXPECT_EQ(fieldDisplayName(c.field, kCarXRT), c.xr);
        if (!c.xfg.empty()) {
            EXPECT_EQ(fieldDisplayName(c.field, kCarXFG), c.xfg);
        }
    }
}

TEST(FieldNames, AnIndexOutsideTheFieldsHasNoName) {
    for (int field : {-1, 25, 29, 1000}) EXPECT_EQ(fieldDisplayName(field, kCarXRG), "") << field;
}

}  // namespace
}  // namespace morvaine
