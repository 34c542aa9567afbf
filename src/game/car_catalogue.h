// The game's eighteen cars and the probe that recognises the loaded one.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "game/game_link.h"

namespace morvaine {

inline constexpr int kCatalogueSize = 18;
// The loaded car's three-letter code lives here, one character per byte; 0 in the first byte: no car.
inline constexpr std::int32_t kCarCodeAddress = 0x60EC00;

struct CatalogueEntry {
    std::string_view code;
    std::string_view name;
};
// Index 1..18 is the catalogue index; 1 XFG, 2 XRG, 3 XRT are the editable cars.
extern const std::array<CatalogueEntry, kCatalogueSize + 1> kCatalogue;

// The catalogue tables and the identity of the loaded car, as the probe leaves them.
struct CarIdentity {
    std::array<std::string, kCatalogueSize + 1> CARcodes;  // slot 0 unused
    std::array<std::string, kCatalogueSize + 1> CARnames;
    std::string CARcode;       // the three characters read at the last identification
    std::int16_t CARindex = 0; // 1..18, or 0 after a code that is not catalogued
    std::string CARname;       // name of the last catalogued car identified
    std::int16_t CARfound = 0; // -1 / 0
    std::int16_t LFSfound = 0; // -1 / 0
};

void setCARlist(CarIdentity& car);
void LFSprobe(GameLink& link, CarIdentity& car);
void CARdetect(GameLink& link, CarIdentity& car);
// The three code bytes the game holds now, as CARdetect reads them (zeros when it cannot be read).
std::string readCarCode(GameLink& link);

}  // namespace morvaine
