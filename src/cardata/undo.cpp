#include "cardata/undo.h"

#include "cardata/car_types.h"
#include "cardata/fields.h"
#include "cardata/history_entry.h"
#include "cardata/transfer.h"
#include "game/car_catalogue.h"

namespace morvaine {

namespace {

// Where a command writes as a rule: the loaded car's fields and the car-type records. What they hold is read
// in one go when the command opens the game, for its journal.
std::vector<GamePlace> commandPlaces(const EditorState& s) {
    std::vector<GamePlace> places;
    FieldTables map = s.fields;
    setDataTypes(map);
    if (setCARaddr(map, s.car.CARindex)) {
        for (int i = 0; i < fieldCountOf(s.car.CARindex); ++i) {
            const auto slot = static_cast<std::size_t>(i);
            places.push_back({map.DataAddr[slot], placeSize(map.DataType[slot])});
        }
    }
    for (const CarTypeWrite& write : kCarTypeWrites) places.push_back({write.address, placeSize(write.type)});
    return places;
}

}  // namespace

WriteCommand::WriteCommand(EditorState& s, std::string_view name, bool redo)
    : s_(s), name_(name), historyName_(name), what_(name), redo_(redo), carCode_(readCarCode(s.link)) {
    beginWriteCommand(s_.link, commandPlaces(s_));
}

WriteCommand::~WriteCommand() {
    WriteJournal journal = endWriteCommand(s_.link);
    WriteReport report;
    report.refused = journal.refused;
    for (const JournalPlace& place : journal.places) {
        if (place.reached.empty()) continue;
        ++report.reached;
        if (place.reached != place.bytes) ++report.changed;
    }
    s_.lastWrite = report;
    ++s_.writeCommands;
    // A command that wrote nothing, or only the bytes the game held already, changed nothing: it leaves no
    // entry, and Ctrl+Z still takes back the last command that did change something.
    if (journal.places.empty() || !journal.changed) return;
    if (s_.history) {
        // The history is a record beside the game, never a reason for a command to fail.
        try {
            for (HistoryEntry& entry : entriesAfterWrite(s_, journal, historyName_)) s_.history->record(std::move(entry));
        } catch (...) {
        }
    }
    s_.undo = UndoRecord{std::move(name_), redo_, std::move(carCode_), std::move(journal), std::move(what_)};
}

bool undoLastWrite(EditorState& s, EditorView& view) {
    if (!s.undo) return false;
    const UndoRecord record = *s.undo;
    if (!record.journal.complete) {
        s.dialogs().message(kUndoUnreadable);
        return true;
    }
    // The process the bytes came from must still be the game, and the editor's link must still point at
    // it (a restart that the poll has seen has moved the link on; one under the same id has another start).
    if (s.link.LFSpid != record.journal.process || s.link.LFSstart != record.journal.processStart ||
        !linkedToRunningGame(s.link)) {
        s.dialogs().message(kUndoGameChanged);
        return true;
    }
    if (readCarCode(s.link) != record.carCode) {
        s.dialogs().message(kUndoCarChanged);
        return true;
    }
    {
        WriteCommand command(s, record.command, !record.redo);
        command.nameInHistory(record.redo ? "Redo" : "Undo");
        command.takesBack(record.what);
        // Last written, first put back: where two places overlap, the older bytes win.
        for (auto place = record.journal.places.rbegin(); place != record.journal.places.rend(); ++place)
            WriteBYTES(s.link, place->address, place->bytes);
        if (reportRefusedWrites(s.link) && !gameOpensForReading(s.link)) return true;
    }
    dataLOAD(s, view);
    return true;
}

std::string undoCaption(const EditorState& s) {
    // As far as the last poll saw: the game, the process and the car that the command wrote into.
    if (!s.undo || s.car.LFSfound == 0 || s.car.CARfound == 0 || s.link.LFSpid != s.undo->journal.process ||
        s.link.LFSstart != s.undo->journal.processStart || s.car.CARcode != s.undo->carCode)
        return {};
    return std::string("Ctrl+Z ") + (s.undo->redo ? "redoes " : "undoes ") + s.undo->command;
}

}  // namespace morvaine
