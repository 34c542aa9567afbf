// The editor's side of the hand-over to the instance started as administrator (the file, its reader and
// the ports the platform implements: handover/handover_file.h): the texts collected from the editor, and put
// back into the new window after its first load, before the file is taken.
#pragma once

#include <optional>

#include "cardata/editor_state.h"
#include "cardata/editor_view.h"
#include "handover/handover_file.h"

namespace morvaine {

// What the hand-over needs of the editor beyond the editor view: a list's text as shown (a typed text
// that is no item included) and the page the user has chosen.
class HandoverEditor {
public:
    virtual ~HandoverEditor() = default;
    virtual std::string listText(int list) = 0;
    // An item's text selects that item; any other text is put into the list's edit part as typed.
    virtual void setListText(int list, std::string_view text) = 0;
    // The page whose button is marked, -1 for none.
    virtual int markedPage() = 0;
    // Brings page k into view with its button marked, as its button does, without reloading the car.
    virtual void markPage(int page) = 0;
};

// The editor's texts for the game process `game`, when the editor holds an editable car; nullopt when it
// holds none (then there is nothing to hand over).
std::optional<Handover> collectHandover(const EditorState& s, EditorView& view, HandoverEditor& editor,
                                        ProcessIdentity game);
// A hand-over read at start, until the new instance's first load: the texts and the file they came in.
struct PendingHandover {
    Handover handover;
    HandedOverFile* file = nullptr;
};

// What became of a hand-over at the new instance's first load.
enum class HandoverArrival {
    PutBack,     // the texts stand in the window and the file is taken
    OtherLoad,   // the load is of another car or game: the texts are dropped, the file is left
    Withdrawn,   // the file could not be taken any more: the window is as the load left it
};

// Right after the new instance's first load (which leaves Apply off): when that load was of the hand-over's
// car in its game process, puts the texts back into the boxes, then takes the file. Taken, it marks the
// hand-over's page and enables Apply when a text differs from what the load showed. Not taken (the old
// instance withdrew the file, which keeps the texts there), it puts every box back as the load left it and
// Apply off, so that the texts never stand in both windows.
HandoverArrival putBackHandover(const Handover& handover, HandedOverFile& file, const EditorState& s,
                                EditorView& view, HandoverEditor& editor);

}  // namespace morvaine
