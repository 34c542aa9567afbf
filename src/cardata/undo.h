// Ctrl+Z: one level of undo of the last user command that wrote into the game, itself undoable (redo).
//
// Every command that writes (Apply, a preset save's or load's apply, either factory restore) runs inside a
// WriteCommand, which journals what the game held at each place just before the command's first write
// there. An undo writes those bytes back -- only into the process they were read from, and only while the
// same car is loaded -- and journals what it overwrote in turn, so that Ctrl+Z again redoes the command.
// A command that wrote also leaves its entries in the history (history_entry.h), if the state has one.
#pragma once

#include <string>
#include <string_view>

#include "cardata/editor_state.h"
#include "cardata/editor_view.h"

namespace morvaine {

inline constexpr std::string_view kUndoGameChanged =
    "Nothing was undone: the game has been closed or restarted since the last change.";
inline constexpr std::string_view kUndoCarChanged =
    "Nothing was undone: another car is loaded now than the one the last change was made to.";
inline constexpr std::string_view kUndoUnreadable =
    "Nothing was undone: the game's values before the last change could not be read.";

// One user command that writes into the game, from its construction to its end. A command that changed a
// byte in the game becomes the one Ctrl+Z undoes; one that wrote nothing, or only bytes the game held
// already, leaves the last undo as it was and no history entry.
class WriteCommand {
public:
    WriteCommand(EditorState& s, std::string_view name, bool redo = false);
    ~WriteCommand();
    WriteCommand(const WriteCommand&) = delete;
    WriteCommand& operator=(const WriteCommand&) = delete;

    // The command as the history names it, when that is more than its name: "Load race.mrv", "Undo".
    void nameInHistory(std::string_view text) { historyName_ = what_ = text; }
    // An undo or a redo: what the command it takes back or brings back did.
    void takesBack(std::string_view what) { what_ = what; }

private:
    EditorState& s_;
    std::string name_;
    std::string historyName_;
    std::string what_;
    bool redo_;
    std::string carCode_;
};

// Ctrl+Z. Writes the last command's journal back and reloads the editor (Apply ends disabled); when the
// game or the car has changed since, writes nothing and says why. False when there is nothing to undo.
bool undoLastWrite(EditorState& s, EditorView& view);

// "Ctrl+Z undoes Apply", "Ctrl+Z redoes Default All Cars", or "" when nothing can be undone: no command
// has written yet, or the last poll found another car or game process than the one it wrote into.
std::string undoCaption(const EditorState& s);

}  // namespace morvaine
