// What the history keeps of a user command that wrote into the game: one entry per car it wrote, made
// right after the command from the game itself, with the changes against what the game held before (the
// undo journal's bytes). The entries go to a recorder (history/history.h keeps them in files); the
// command never waits on it and never fails because of it.
#pragma once

#include <optional>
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
    std::vector<std::string> values;  // each field's raw value as a preset stores it, 21 or 25; a NaN
                                      // as its bits (historyValueText)
    std::vector<FieldChange> changes; // the fields whose stored bytes the command changed, in field order
    bool operator==(const HistoryEntry&) const = default;
};

// A stored value as an entry keeps it: a number as a preset stores it, and a 32-bit float that is a NaN by
// its exact bits, "bits FFC00000" (upper-case hexadecimal), since a preset's "NaN" would give it back as
// another NaN. Infinities have one pattern each and keep their spelling, "Inf" and "-Inf".
std::string historyValueText(const Value& stored, NumberFormat fmt);
// The float of a value text "bits XXXXXXXX" of a NaN as historyValueText writes it; nothing for any other
// text (lower-case digits, another length, the bits of a number or an infinity).
std::optional<float> historyBits(std::string_view text);

// "Boost 1.25 → 1.75, Redline 1 → 1.1" (→ is U+2192, UTF-8), the changes joined by `separator`; "no
// change" when nothing changed.
std::string changesText(const HistoryEntry& entry, std::string_view separator = ", ");

// Where the entries go. Recording never throws and never stops the command that wrote.
class HistoryRecorder {
public:
    virtual ~HistoryRecorder() = default;
    virtual void record(HistoryEntry entry) = 0;
};

// The entries for a command that has just written these places: one per editable car whose stored field
// bytes it changed (a car whose fields it wrote with the bytes they held gets none), read back from the
// game it wrote into without moving the link. Nothing at all when that game has gone, was restarted or
// cannot be read.
std::vector<HistoryEntry> entriesAfterWrite(EditorState& s, const WriteJournal& journal, std::string_view command);

}  // namespace morvaine
