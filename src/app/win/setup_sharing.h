// Sharing a setup from the main window (sharing/shared_setup.h): the Presets page's "Copy setup" and "Paste
// setup", Ctrl+V where the focus is in no text box, and preset files dropped on the main window or on its
// Compare window. A pasted or dropped setup opens the Compare window (comparing_windows.h); nothing reaches
// the game before its Load. Every one of them is a command through the gate.
#pragma once

#include <windows.h>

#include <functional>
#include <vector>

#include "app/command_gate.h"
#include "app/win/comparing_windows.h"
#include "base/file_path.h"
#include "cardata/editor_state.h"
#include "cardata/editor_view.h"
#include "presets/preset_file.h"
#include "sharing/shared_setup.h"

namespace morvaine::win {

class SetupSharing {
public:
    // What it works with, all owned by the main window and living as long as it.
    struct Host {
        EditorState& state;
        EditorView& view;
        PresetFiles& files;
        ClipboardPort& clipboard;
        ComparingWindows& comparing;
        CommandGate& gate;
        std::function<bool()> editsWait;
    };
    explicit SetupSharing(Host host);

    // The Presets page's buttons: commands of the main window's.
    void copyClicked();
    void pasteClicked();
    // Ctrl+V, from the message loop, for the main window or its Compare window: true when it was taken. The
    // key stays the box's own where the focus is in a text box that takes typing, and a held key pastes once.
    bool pasteShortcut(const MSG& msg, HWND mainWindow);
    // Files dropped on the main window or its Compare window: the first is read as Paste reads the clipboard;
    // the others are left, and the message says so. Dropped while another command runs, nothing happens.
    void filesDropped(std::vector<FilePath> files);

private:
    Host host_;
};

}  // namespace morvaine::win
