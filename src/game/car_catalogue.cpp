#include "game/car_catalogue.h"

#include <utility>

namespace morvaine {

const std::array<CatalogueEntry, kCatalogueSize + 1> kCatalogue = {{
    {"", ""},
    {"XFG", "XF GTi"},
    {"XRG", "XR GT"},
    {"XRT", "XR GT Turbo"},
    {"RB4", "RB4 GT"},
    {"FXO", "FXO Turbo"},
    {"LX4", "LX4"},
    {"LX6", "LX6"},
    {"MRT", "MRT5"},
    {"UF1", "UF1000"},
    {"RAC", "RA"},
    {"FZ5", "FZ50"},
    {"FOX", "FORMULA XR"},
    {"XFR", "XF GTR"},
    {"UFR", "UF GTR"},
    {"FO8", "FORMULA V8"},
    {"FXR", "FXO GTR"},
    {"XRR", "XR GTR"},
    {"FZR", "FZ50 GTR"},
}};

void setCARlist(CarIdentity& car) {
    for (int i = 1; i <= kCatalogueSize; ++i) {
        car.CARcodes[i] = std::string(kCatalogue[i].code);
        car.CARnames[i] = std::string(kCatalogue[i].name);
    }
}

namespace {

void identify(CarIdentity& car, std::string code);

}  // namespace

void LFSprobe(GameLink& link, CarIdentity& car) {
    link.LFShwnd = link.process.findWindow(kGameWindowTitle);
    car.LFSfound = link.LFShwnd != 0 ? -1 : 0;
    // The read looks the window up again itself, so it is made even without a window. A car is there when
    // the first byte of its code is not zero; the code is read with it.
    const std::string code = readCarCode(link);
    if (code[0] == '\0') {
        car.CARfound = 0;  // the identity stays as the last identification left it
        return;
    }
    identify(car, code);
}

std::string readCarCode(GameLink& link) {
    std::uint8_t code[3] = {0, 0, 0};
    ReadBYTES(link, kCarCodeAddress, code);
    // A zero byte stays in the code as a NUL character: the code always has three characters.
    return std::string(reinterpret_cast<const char*>(code), 3);
}

void CARdetect(GameLink& link, CarIdentity& car) { identify(car, readCarCode(link)); }

namespace {

void identify(CarIdentity& car, std::string code) {
    car.CARcode = std::move(code);

    for (std::int16_t i = 1; i <= kCatalogueSize; ++i) {
        if (car.CARcode == car.CARcodes[i]) {
            car.CARindex = i;
            car.CARname = car.CARnames[i];
            car.CARfound = -1;
            return;
        }
    }
    car.CARindex = 0;
    car.CARfound = 0;
}

}  // namespace

}  // namespace morvaine
