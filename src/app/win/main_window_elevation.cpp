// Running as administrator: the offer's button beside the status, the restart it starts, the title of an
// instance that runs elevated, and the texts an earlier instance handed over. The rules are the core's
// (status_poll.h, restart_elevated.h, handover.h); this only shows and asks.
#include <algorithm>
#include <string>

#include "app/win/main_window.h"
#include "cardata/fields.h"

namespace morvaine::win {

void MainWindow::setElevation(bool elevated, RelaunchPort* relaunch, HandoverFiles* files) {
    elevated_ = elevated;
    relaunch_ = relaunch;
    handoverFiles_ = files;
    updateTitle();
}

// Started with nothing to hand over: this instance closes once the click is over. Started with a hand-over:
// the window waits, disabled, until the new instance has taken it, and closes then; or stays with its texts
// and says so. Refused at the system's prompt: nothing changed.
void MainWindow::RestartElevated_btn_Click() {
    if (!relaunch_ || !handoverFiles_ || handingOver_) return;
    BusyScope busy(*this, BusyScope::Kind::Reads);
    // The new instance registers the hotkeys: let go of them first; taken again if it does not start.
    releaseHotkeys();
    RestartOutcome outcome = restartAsAdministrator(state_, pages_, pages_, strip_, *handoverFiles_, *relaunch_);
    if (outcome.next != RestartOutcome::Next::Close && outcome.next != RestartOutcome::Next::AwaitHandover)
        bindHotkeys();
    if (outcome.next == RestartOutcome::Next::Close) {
        PostMessageW(hwnd_, WM_CLOSE, 0, 0);
    } else if (outcome.next == RestartOutcome::Next::AwaitHandover) {
        handingOver_ = std::move(outcome.file);
        handingOverSince_ = GetTickCount64();
        EnableWindow(hwnd_, FALSE);
        SetTimer(hwnd_, kHandoverTimerId, kHandoverLookMs, nullptr);
    }
}

void MainWindow::watchHandedOver() {
    if (!handingOver_ || !handoverFiles_) return;
    const auto elapsed = static_cast<int>(std::min<ULONGLONG>(GetTickCount64() - handingOverSince_, 1u << 30));
    const HandoverFate fate = watchHandover(*handoverFiles_, *handingOver_, elapsed, handoverWaitMs_);
    if (fate == HandoverFate::Waiting) return;
    KillTimer(hwnd_, kHandoverTimerId);
    handingOver_.reset();
    EnableWindow(hwnd_, TRUE);
    if (fate == HandoverFate::Taken) {
        PostMessageW(hwnd_, WM_CLOSE, 0, 0);
    } else {
        bindHotkeys();
        BusyScope busy(*this, BusyScope::Kind::Reads);
        state_.dialogs().message(kHandoverNotTaken);
    }
}

// Only the first load counts: a hand-over for another car or another game is dropped with it, its file left
// for the old instance to withdraw. A file that can no longer be taken leaves the window as the load left it.
void MainWindow::putHandoverBack() {
    if (!handover_) return;
    const PendingHandover pending = std::move(*handover_);
    handover_.reset();
    putBackHandover(pending.handover, *pending.file, state_, pages_, pages_);
}

}  // namespace morvaine::win
