// Running as administrator: the restart the status strip offers when the game runs as administrator, the
// wait while the texts typed here are on their way to the new instance, and, in that new instance, the
// texts an earlier one handed over, put back after its first load. The rules are the core's
// (restart_elevated.h, handover.h); this asks, waits and shows. While a hand-over waits, the gate lets no
// command through, and the main window and its owned windows are disabled.
#pragma once

#include <windows.h>

#include <functional>
#include <optional>

#include "app/command_gate.h"
#include "app/handover.h"
#include "app/restart_elevated.h"
#include "app/status_poll.h"
#include "cardata/editor_state.h"
#include "cardata/editor_view.h"

namespace morvaine::win {

// While a hand-over is on its way to the instance started as administrator: the timer that looks, and how
// often.
inline constexpr UINT_PTR kHandoverTimerId = 3;
inline constexpr UINT kHandoverLookMs = 100;

class AdministratorRestart {
public:
    // What it works with, all owned by the main window and living as long as it.
    struct Host {
        EditorState& state;
        EditorView& view;
        HandoverEditor& editor;
        StatusStrip& strip;
        CommandGate& gate;
        std::function<void(bool enabled)> enableWindows;  // the main window and its owned windows
        std::function<void()> letKeysGo;                  // the new instance registers them
        std::function<void()> neverTakeKeysAgain;         // this instance closes for the new one
    };
    explicit AdministratorRestart(Host host) : host_(std::move(host)) {}

    // Whether this instance runs as administrator (its title says so), and how it starts an instance that
    // does. Without a relaunch the offer's button does nothing.
    void setElevation(bool elevated, RelaunchPort* relaunch, HandoverFiles* files);
    bool elevated() const { return elevated_; }
    // The texts an earlier instance handed over, read from `file` (which must outlive the window): put back
    // after the first load if it is their car and game, and the file taken once they stand in the boxes.
    void setHandover(Handover handover, HandedOverFile& file) { handover_ = PendingHandover{std::move(handover), &file}; }
    // After each load of a car from the game: only the first one counts.
    void carLoaded();

    // The offer's button, a command of `window`'s.
    void restartClicked(HWND window);
    // Each look of the timer at a hand-over on its way.
    void watch(HWND window);
    // The hand-over this instance waits for the new one to take, if any; how long it waits (tests shorten it).
    const std::optional<FilePath>& onItsWay() const { return handingOver_; }
    void setWait(int ms) { waitMs_ = ms; }

private:
    Host host_;
    bool elevated_ = false;
    RelaunchPort* relaunch_ = nullptr;
    HandoverFiles* files_ = nullptr;
    std::optional<PendingHandover> handover_;  // until the first load
    // Handed over and not yet taken: the window is disabled and polls nothing meanwhile, so that the texts
    // stay as they were if the new instance does not take them.
    std::optional<FilePath> handingOver_;
    ULONGLONG handingOverSince_ = 0;
    int waitMs_ = kHandoverWaitMs;
};

}  // namespace morvaine::win
