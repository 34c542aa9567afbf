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
// the window waits, disabled with its owned windows and with no command let through the gate, until the new
// instance has taken it, and closes then; or stays with its texts and says so. Refused at the system's
// prompt: nothing changed.
void MainWindow::RestartElevated_btn_Click() {
    if (!relaunch_ || !handoverFiles_) return;
    // The new instance registers the hotkeys: let go of them first. They are taken again (at the end of this
    // command) only when it does not start.
    releaseHotkeys();
    RestartOutcome outcome = restartAsAdministrator(state_, pages_, pages_, strip_, *handoverFiles_, *relaunch_);
    if (outcome.next == RestartOutcome::Next::Close) {
        closingForRestart_ = true;
        PostMessageW(hwnd_, WM_CLOSE, 0, 0);
    } else if (outcome.next == RestartOutcome::Next::AwaitHandover) {
        handingOver_ = std::move(outcome.file);
        handingOverSince_ = GetTickCount64();
        gate_.handoverBegins();
        enableWindows(false);
        SetTimer(hwnd_, kHandoverTimerId, kHandoverLookMs, nullptr);
    }
}

void MainWindow::enableWindows(bool enabled) {
    EnableWindow(hwnd_, enabled ? TRUE : FALSE);
    for (HWND owned : {compare_.hwnd(), historyWindow_.hwnd(), hotkeysWindow_.hwnd()})
        if (owned) EnableWindow(owned, enabled ? TRUE : FALSE);
}

void MainWindow::watchHandedOver() {
    if (!handingOver_ || !handoverFiles_) return;
    const auto elapsed = static_cast<int>(std::min<ULONGLONG>(GetTickCount64() - handingOverSince_, 1u << 30));
    const HandoverFate fate = watchHandover(*handoverFiles_, *handingOver_, elapsed, handoverWaitMs_);
    if (fate == HandoverFate::Waiting) return;
    KillTimer(hwnd_, kHandoverTimerId);
    handingOver_.reset();
    if (fate == HandoverFate::Taken) closingForRestart_ = true;
    gate_.handoverEnds();
    enableWindows(true);
    if (fate == HandoverFate::Taken) {
        PostMessageW(hwnd_, WM_CLOSE, 0, 0);
    } else {
        command([this] { gate_.message(kHandoverNotTaken); });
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
