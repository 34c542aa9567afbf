/*
 * Holds the tables that tie a field index to its stored type, its address in each car and, for six
 * fields, its drop-down list. The setters copy columns of kFields into a FieldTables, types and
 * addresses separately, and none of them touches DataValue. setCARaddr picks the address column by
 * catalogue index, and fieldCountOf tells how many of those slots belong to that car.
 */
#include "cardata/fields.h"

#include "game/car_catalogue.h"

namespace morvaine {

namespace {

constexpr StoredType B = StoredType::Byte;
constexpr StoredType F = StoredType::Single;

constexpr std::string_view kEngineTypeItems[] = {"inline", "flat", "V"};
constexpr std::string_view kCylinderItems[] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12"};
constexpr std::string_view kTurboItems[] = {"Off", "On"};
constexpr std::string_view kCarTypeItems[] = {
    "0- Bike",      "1- Touring",    "2- Saloon",     "3- Buggy",      "4- Formula",     "5- GT",
    "6- Hire Kart", "7- 100cc Kart", "8- 125cc Kart", "9- 250cc Kart", "10- FSAE (df)", "11- FSAE"};
constexpr std::string_view kDrivetrainItems[] = {"RWD", "FWD", "AWD"};
constexpr std::string_view kSpokeItems[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13"};

}  // namespace

// A row's position is its field index, so the rows must stay in FieldId order. That is not address
// order: Redline lies four bytes before PowerCurve but comes after it here.
const std::array<FieldInfo, kFieldCount> kFields = {{
    //  name                type  XFG        XRG       XRT
    {"EngineType",          B, 0x5500E9, 0x551BF1, 0x553B45},
    {"Cylinders",           B, 0x5500E8, 0x551BF0, 0x553B44},
    {"Displacement",        F, 0x5500E4, 0x551BEC, 0x553B40},
    {"Turbo",               B, 0x5500DC, 0x551BE4, 0x553B38},
    {"Boost",               F, 0x5500EC, 0x551BF4, 0x553B48},
    {"General Power",       F, 0x5500F0, 0x551BF8, 0x553B4C},
    {"PowerBand Width",     F, 0x5500F4, 0x551BFC, 0x553B50},
    {"PowerCurve",          F, 0x5500FC, 0x551C04, 0x553B58},
    {"Redline",             F, 0x5500F8, 0x551C00, 0x553B54},
    {"Revtime",             F, 0x550100, 0x551C08, 0x553B5C},
    {"CarType",             B, 0x5500A8, 0x551BA4, 0x553AF8},
    {"Weight",              F, 0x5500D8, 0x551BE0, 0x553B34},
    {"Drivetrain",          B, 0x5500D4, 0x551BDC, 0x553B30},
    {"MaxGears",            B, 0x550598, 0x552120, 0x554104},
    {"EnginePos (F/R)",     F, 0x55051C, 0x5520A4, 0x554088},
    {"EnginePos (U/D)",     F, 0x550520, 0x5520A8, 0x55408C},
    {"SpokeNum",            B, 0x5509D4, 0x5525BC, 0x5545A0},
    {"Wheelsize R",         F, 0x550994, 0x55253C, 0x554520},
    {"TireProfile R",       F, 0x550998, 0x552540, 0x554524},
    {"RimDiameter R",       F, 0x55099C, 0x552544, 0x554528},
    {"RimWidth R",          F, 0x5509A0, 0x552548, 0x55452C},
    {"Wheelsize F",         F, std::nullopt, 0x55257C, 0x554560},
    {"TireProfile F",       F, std::nullopt, 0x552580, 0x554564},
    {"RimDiameter F",       F, std::nullopt, 0x552584, 0x554568},
    {"RimWidth F",          F, std::nullopt, 0x552588, 0x55456C},
}};

// The middle number is the raw value of the first item: Turbo is stored as 12 for "Off" and 13 for
// "On", Drivetrain as 1 for "RWD" up to 3 for "AWD". Items must therefore stay in raw order
// without gaps.
const std::array<ListInfo, kListCount> kLists = {{
    {indexOf(FieldId::EngineType), 0, kEngineTypeItems},
    {indexOf(FieldId::Cylinders), 1, kCylinderItems},
    {indexOf(FieldId::Turbo), 12, kTurboItems},
    {indexOf(FieldId::CarType), 0, kCarTypeItems},
    {indexOf(FieldId::Drivetrain), 1, kDrivetrainItems},
    {indexOf(FieldId::SpokeNum), 0, kSpokeItems},
}};

void setDataTypes(FieldTables& t) {
    for (int i = 0; i < kFieldCount; ++i) t.DataType[i] = kFields[i].type;
}

// Stops at 21 because the later rows have no XFG address to dereference. After an XRG or XRT map,
// slots 21..24 still hold that car's addresses, so a reader must stop at fieldCountOf.
void setXFGaddr(FieldTables& t) {
    for (int i = 0; i < kXfgFieldCount; ++i) t.DataAddr[i] = *kFields[i].xfg;
}

void setXRGaddr(FieldTables& t) {
    for (int i = 0; i < kFieldCount; ++i) t.DataAddr[i] = kFields[i].xrg;
}

void setXRTaddr(FieldTables& t) {
    for (int i = 0; i < kFieldCount; ++i) t.DataAddr[i] = kFields[i].xrt;
}

bool setCARaddr(FieldTables& t, std::int16_t carIndex) {
    switch (carIndex) {
    case kCarXFG: setXFGaddr(t); return true;
    case kCarXRG: setXRGaddr(t); return true;
    case kCarXRT: setXRTaddr(t); return true;
    default: return false;
    }
}

int fieldCountOf(std::int16_t carIndex) {
    switch (carIndex) {
    case kCarXFG: return kXfgFieldCount;
    case kCarXRG:
    case kCarXRT: return kFieldCount;
    default: return 0;
    }
}

// The match is exact, case included. 0 stands for no editable car: setCARaddr refuses it and
// fieldCountOf gives it no fields.
std::int16_t carOfCode(std::string_view code) {
    for (std::int16_t car : {kCarXFG, kCarXRG, kCarXRT})
        if (kCatalogue[static_cast<std::size_t>(car)].code == code) return car;
    return 0;
}

}  // namespace morvaine
