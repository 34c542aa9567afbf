// Playing without leaving the game: the hotkeys, which reach the program whichever window is in front; the
// notice that says what a key did without taking the focus; the setup kept per car, loaded into a new game
// process that holds the factory car; the Hotkeys window that binds the keys; and the settings file that
// keeps all of it. The rules are the core's (app/hotkeys.h, settings/settings.h, keys/hotkey.h); this
// registers, dispatches and shows, and every command of its own goes through the gate.
//
// The main window composes it as it composes its pages: it hands over WM_HOTKEY, the poll's end, the end of
// every command, the Presets page's Hotkeys... and Keep... buttons, and where the window opened and closes.
#pragma once

#include <windows.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/command_gate.h"
#include "app/hotkeys.h"
#include "app/win/companion_window.h"
#include "app/win/control_builder.h"
#include "app/win/control_set.h"
#include "app/win/hotkeys_window.h"
#include "app/win/layout.h"
#include "app/win/notice_window.h"
#include "cardata/editor_state.h"
#include "cardata/editor_view.h"
#include "platform/win32_hotkeys.h"
#include "presets/preset_file.h"
#include "settings/settings.h"

namespace morvaine::win {

class InGameControls {
public:
    // What it works with, all owned by the main window and living as long as it.
    struct Host {
        EditorState& state;
        EditorView& view;
        PresetFiles& files;
        const FilePath& presetsFolder;
        CommandGate& gate;
        const ControlSet& controls;            // the Presets page's line and button on the kept setup
        std::function<CompanionLook()> look;   // for the Hotkeys window
        std::function<bool()> editsWait;       // Apply is enabled: a key or a kept setup writes nothing
    };
    explicit InGameControls(Host host) : host_(std::move(host)) {}

    // The settings file in `programFolder` read through `files` (none: no key is bound and nothing kept). A
    // file another program holds is read again after each poll until it can be (and said once then).
    void setSettings(FilesUnderLock* files, FilePath programFolder);
    // Where the main window opens: where it was closed last, while that place is still on a screen; else the
    // program's own place. In pixels at `scale`.
    POINT startPlace(Scale scale) const;
    // The main window, created (the keys are registered for it) and placed where it opened.
    void windowMade(HWND window, HINSTANCE instance, POINT openedAt);
    // The main window closes: its place is kept (unless it never moved) and the keys let go for good.
    void windowCloses();

    void onHotkey(WPARAM id);
    // After each poll: settings read at last, the kept setup of a game seen first, the Presets page's line.
    void afterPoll();
    // After every command, with the gate open again: the keys are held as wanted.
    void afterCommand() { holdKeysAsWanted(); }
    // The Presets page's line on the loaded car's kept setup and its button (after a poll or a page change).
    void showKeptSetup();
    void keepClicked();
    void hotkeysClicked();
    // A restart as administrator: the new instance registers the keys, so they are let go first; and, once
    // it has started for good, never taken again.
    void letKeysGo() { releaseHotkeys(); }
    void neverTakeKeysAgain() {
        closing_ = true;
        releaseHotkeys();
    }

    // The Hotkeys window's dialog keys, from the message loop.
    bool preTranslate(MSG& msg) { return hotkeysWindow_.preTranslate(msg); }

    const NoticeWindow& notice() const { return notice_; }
    const HotkeysWindow& hotkeysWindow() const { return hotkeysWindow_; }
    // The actions whose keys another program holds: they stay off.
    const std::vector<int>& keysNotBound() const { return keysNotBound_; }

private:
    // The settings as the file holds them now; a file that cannot be read leaves them as they were, and
    // the failure is told when `tellFailure`. False then.
    bool readSettings(bool tellFailure);
    void settingsNowKnown();
    // The settings changed as `change` says, in the file and here; a failure is told when `tellFailure`.
    SettingsSave changeSetting(const std::function<void(Settings&)>& change, bool tellFailure = true);
    // The keys the settings bind are held (registered) unless the key box has the focus, a hand-over waits
    // or the window closes; they are taken again only while the gate is open.
    void holdKeysAsWanted();
    void rebindHotkeys();
    void releaseHotkeys();
    void keepSetup();
    void tell(const KeyOutcome& outcome);
    HotkeysWindow::Content hotkeysContent() const;
    void setHotkey(int action, const Hotkey& key);
    void chooseSlotPreset(int action);
    void clearSlotPreset(int action);
    std::optional<std::string> choosePresetForSettings();
    template <class Command>
    bool command(Command&& run) {
        return host_.gate.run(CommandGate::Voice::Boxes, std::forward<Command>(run));
    }

    Host host_;
    HWND window_ = nullptr;
    HINSTANCE instance_ = nullptr;
    SettingsStore store_;
    bool failureTold_ = false;  // a failed read of the settings has been said
    WindowPlace openedAt_;      // closed there, the main window never moved
    Win32HotkeyPort hotkeyPort_;
    HotkeyBindings bindings_;
    std::vector<int> keysNotBound_;
    bool keysHeld_ = false;     // the keys the settings bind are registered (those the system took)
    bool closing_ = false;      // the keys are never taken again
    NoticeWindow notice_;
    HotkeysWindow hotkeysWindow_;
    KeptSetups keptSetups_;
};

}  // namespace morvaine::win
