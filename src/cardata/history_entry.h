// What the history keeps of a user command that wrote into the game: one entry per car it wrote, made
// right after the command from the game itself, with the changes against what the game held before (the
// undo journal's bytes). The entries go to a recorder (presets/history.h keeps them in files); the
// command never waits on it and never fails because of it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "game/game_link.h"

namespace morvaine {

struct EditorState;

struct FieldChange {
    int field = 0;
    std::string before;  // display form, as the editor shows it
    std::string after;
    bool operator==(const FieldChange&) const = default;
};

struct HistoryEntry {
    std::string time;                 // local time "2024-05-01 14:03:22", set by the recorder
    std::string command;              // "Apply", "Load race.mrv", "Undo", "Restore", ...
    std::string carCode;              // "XFG", "XRG" or "XRT"
    std::vector<std::string> values;  // each field's raw value as a preset stores it, 21 or 25
    std::vector<FieldChange> changes; // the fields whose stored bytes the command changed, in field order
    bool operator==(const HistoryEntry&) const = default;
};

// "Boost 1.25 → 1.75, Redline 1 → 1.1" (→ is U+2192, UTF-8); "no change" when nothing changed.
std::string changesText(const HistoryEntry& entry);

// Where the entries go. Recording never throws and never stops the command that wrote.
class HistoryRecorder {
public:
    virtual ~HistoryRecorder() = default;
    virtual void record(HistoryEntry entry) = 0;
};

// The entries for a command that has just written these places: one per editable car any of whose fields
// it wrote, read back from the game. Nothing when the game the command wrote into is gone.
std::vector<HistoryEntry> entriesAfterWrite(EditorState& s, const WriteJournal& journal, std::string_view command);

}  // namespace morvaine
