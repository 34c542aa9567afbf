// The state the main window owns for the whole run: the game link, the loaded car's identity, the field
// tables and the poll's memory of the last car. Tests build their own.
#pragma once

#include <cstdint>

#include "cardata/fields.h"
#include "game/car_catalogue.h"
#include "game/game_link.h"

namespace morvaine {

struct EditorState {
    EditorState(ProcessPort& process, UserDialogs& dialogs, NumberFormat format) : link(process, dialogs, format) {}

    GameLink link;
    CarIdentity car;
    FieldTables fields;
    std::int16_t LastCAR = 0;  // CARindex at the last poll that found the game

    NumberFormat format() const { return link.format; }
    UserDialogs& dialogs() { return link.dialogs; }
};

// TABLESinit: the catalogue, then the field type table. Nothing is read from the game.
void TABLESinit(EditorState& s);

}  // namespace morvaine
