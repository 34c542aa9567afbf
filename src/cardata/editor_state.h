// The state the main window owns for the whole run: the game link, the loaded car's identity, the field
// tables and the poll's memory of the last car. Tests build their own.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "cardata/fields.h"
#include "game/car_catalogue.h"
#include "game/game_link.h"

namespace morvaine {

class HistoryRecorder;

// The last user command's writes, as Ctrl+Z puts them back: what the game held before, in which process,
// with which car loaded.
struct UndoRecord {
    std::string command;  // the button that wrote: "Apply", "Default All Cars", ...
    bool redo = false;    // it undoes an undo
    std::string carCode;  // the game's three code bytes when the command ran
    WriteJournal journal;
    // What the command first undone or redone here did, as the history names it: "Load race.mrv", "Apply".
    std::string what;
};

// What the last write command did in the game, from its own record (its journal), whatever the editor
// shows: a command's outcome is told from this.
struct WriteReport {
    int changed = 0;  // places that hold other bytes now than before the command
    int reached = 0;  // places where the game took a write of it
    int refused = 0;  // writes the game did not take
};

struct EditorState {
    EditorState(ProcessPort& process, UserDialogs& dialogs, NumberFormat format) : link(process, dialogs, format) {}

    GameLink link;
    CarIdentity car;
    FieldTables fields;
    std::int16_t LastCAR = 0;  // CARindex at the last poll that found the game
    std::optional<UndoRecord> undo;
    // The record of the last write command that ended; nothing before the first. And how many have ended.
    std::optional<WriteReport> lastWrite;
    std::uint64_t writeCommands = 0;
    // Where every write command's entries go (history_entry.h); none, nothing is recorded.
    HistoryRecorder* history = nullptr;

    NumberFormat format() const { return link.format; }
    UserDialogs& dialogs() { return link.dialogs; }
};

// TABLESinit: the catalogue, then the field type table. Nothing is read from the game.
void TABLESinit(EditorState& s);

}  // namespace morvaine
