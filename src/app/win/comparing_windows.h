// The Compare and History windows and the buttons that open them ("Compare...", "History...", "Compare with
// factory"): what loading a preset, the factory values, a history entry or a pasted or dropped setup would
// change in the game, the loaded car's history, and the loads and restores they offer, each a command
// through the gate.
// After every command the open windows show the car and game there are now, and what a write changed. The
// comparing, loading and restoring are the core's (history/compare.h, history/history.h). The main window
// composes it as it composes its pages.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/command_gate.h"
#include "app/win/compare_window.h"
#include "app/win/history_window.h"
#include "cardata/editor_state.h"
#include "cardata/editor_view.h"
#include "history/history.h"
#include "presets/preset_file.h"

namespace morvaine::win {

class ComparingWindows {
public:
    // What it works with, all owned by the main window and living as long as it.
    struct Host {
        EditorState& state;
        EditorView& view;
        PresetFiles& files;
        const FilePath& presetsFolder;
        CommandGate& gate;
        std::function<CompanionLook()> look;
        // Whether edits wait for Apply in the main window: a pasted setup is not loaded over them.
        std::function<bool()> editsWait;
    };
    explicit ComparingWindows(Host host) : host_(std::move(host)) {}

    // The history the History window reads (the one EditorState::history records into); without one it lists
    // nothing.
    void setHistory(History* history) { history_ = history; }

    // The Presets page's buttons: commands of the main window's.
    void comparePresetClicked();
    void compareFactoryClicked();
    void historyClicked();
    // A setup pasted or dropped (setup_sharing.h), compared with the game inside the caller's command: the
    // Compare window with its rows and its Load and "Save as preset...", or the message that it cannot be.
    // `from` names it in the core's messages (in the code page), `fileName` a dropped file in the window and
    // the history (UTF-8; empty for the clipboard).
    void compareShared(std::string text, std::string from, std::string fileName = {}, std::string note = {});
    // Files dropped on the Compare window go here.
    void setDropHandler(std::function<void(std::vector<FilePath>)> handler) { compare_.onFilesDropped = std::move(handler); }
    // After every command, with the gate open again.
    void afterCommand();

    // The windows' dialog keys, from the message loop; both enabled or disabled with the main window.
    bool preTranslate(MSG& msg) { return compare_.preTranslate(msg) || historyWindow_.preTranslate(msg); }
    void enable(bool enabled);

    const CompareWindow& compareWindow() const { return compare_; }
    const HistoryWindow& historyWindow() const { return historyWindow_; }

private:
    void showComparison(CompareSource source);
    Comparison compareWith(const CompareSource& source);
    void loadSource(const CompareSource& source);
    void saveAsPreset(const CompareSource& source);
    HistoryWindow::Content historyContent();
    template <class Command>
    bool command(Command&& run) {
        return host_.gate.run(CommandGate::Voice::Boxes, std::forward<Command>(run));
    }

    Host host_;
    History* history_ = nullptr;
    CompareWindow compare_;
    HistoryWindow historyWindow_;
    // What the open windows were last filled for: the car, the game's process, the lamps; and the write
    // commands that had ended then. A command that only read (a poll, a page button, opening a window) lets
    // them be unless the car or the game changed.
    struct Filled {
        std::int16_t car = 0;
        ProcessId pid = 0;
        ProcessStart start = 0;
        std::int16_t gameFound = 0;
        std::int16_t carFound = 0;
        bool operator==(const Filled&) const = default;
    };
    Filled filled_;
    std::uint64_t writesFilled_ = 0;
};

}  // namespace morvaine::win
