#include "app/win/administrator_restart.h"

#include <algorithm>
#include <utility>

namespace morvaine::win {

void AdministratorRestart::setElevation(bool elevated, RelaunchPort* relaunch, HandoverFiles* files) {
    elevated_ = elevated;
    relaunch_ = relaunch;
    files_ = files;
}

// Started with nothing to hand over: this instance closes once the click is over. Started with a hand-over:
// the window waits, disabled with its owned windows and with no command let through the gate, until the new
// instance has taken it, and closes then; or stays with its texts and says so. Refused at the system's
// prompt: nothing changed.
void AdministratorRestart::restartClicked(HWND window) {
    if (!relaunch_ || !files_) return;
    // The new instance registers the hotkeys: let go of them first. They are taken again (at the end of this
    // command) only when it does not start.
    host_.letKeysGo();
    RestartOutcome outcome =
        restartAsAdministrator(host_.state, host_.view, host_.editor, host_.strip, *files_, *relaunch_);
    if (outcome.next == RestartOutcome::Next::Close) {
        host_.neverTakeKeysAgain();
        PostMessageW(window, WM_CLOSE, 0, 0);
    } else if (outcome.next == RestartOutcome::Next::AwaitHandover) {
        handingOver_ = std::move(outcome.file);
        handingOverSince_ = GetTickCount64();
        host_.gate.handoverBegins();
        host_.enableWindows(false);
        SetTimer(window, kHandoverTimerId, kHandoverLookMs, nullptr);
    }
}

void AdministratorRestart::watch(HWND window) {
    if (!handingOver_ || !files_) return;
    const auto elapsed = static_cast<int>(std::min<ULONGLONG>(GetTickCount64() - handingOverSince_, 1u << 30));
    const HandoverFate fate = watchHandover(*files_, *handingOver_, elapsed, waitMs_);
    if (fate == HandoverFate::Waiting) return;
    KillTimer(window, kHandoverTimerId);
    handingOver_.reset();
    if (fate == HandoverFate::Taken) host_.neverTakeKeysAgain();
    host_.gate.handoverEnds();
    host_.enableWindows(true);
    if (fate == HandoverFate::Taken) {
        PostMessageW(window, WM_CLOSE, 0, 0);
    } else {
        host_.gate.run(CommandGate::Voice::Boxes, [this] { host_.gate.message(kHandoverNotTaken); });
    }
}

// Only the first load counts: a hand-over for another car or another game is dropped with it, its file left
// for the old instance to withdraw. A file that can no longer be taken leaves the window as the load left it.
void AdministratorRestart::carLoaded() {
    if (!handover_) return;
    const PendingHandover pending = std::move(*handover_);
    handover_.reset();
    putBackHandover(pending.handover, *pending.file, host_.state, host_.view, host_.editor);
}

}  // namespace morvaine::win
