// Changing the setup without leaving the game: the hotkeys, which reach this window whichever window is in
// front; the notice that says what a key did without taking the focus; and the setup kept per car, loaded
// into a new game process that holds the factory car. The rules are the core's (app/hotkeys.h,
// settings/settings.h); this registers, dispatches and shows.
#include <algorithm>
#include <cstdint>

#include "app/win/main_window.h"

namespace morvaine::win {

void MainWindow::setHotkeys(QuietDialogs* dialogs, HistoryFiles* settingsFiles, FilePath programFolder) {
    quietDialogs_ = dialogs;
    settingsFiles_ = settingsFiles;
    programFolder_ = std::move(programFolder);
}

// The settings as the file holds them now, and every key they bind registered for this window.
void MainWindow::bindHotkeys() {
    if (!hwnd_ || !quietDialogs_ || !settingsFiles_) return;
    settings_ = loadSettings(*settingsFiles_, programFolder_).settings;
    hotkeyPort_.setWindow(hwnd_);
    keysNotBound_ = bindings_.bind(hotkeyPort_, settings_);
}

void MainWindow::releaseHotkeys() { bindings_.release(hotkeyPort_); }

// A key's command runs only between other work: during a command, a page build or a modal dialog (all of
// which keep the window busy) it is refused, and the notice says so.
void MainWindow::onHotkey(WPARAM id) {
    const int action = hotkeyPort_.pressed(id);
    if (action < 0 || !quietDialogs_) return;
    HWND apply = control(Role::Apply);
    const KeyPress press{action, busy_ || !ready_ || handingOver_.has_value(), apply && IsWindowEnabled(apply)};
    if (press.busy) {
        tell(runHotkey(state_, pages_, files_, settings_, *quietDialogs_, press));
        return;
    }
    KeyOutcome outcome;
    {
        BusyScope busy(*this);
        outcome = runHotkey(state_, pages_, files_, settings_, *quietDialogs_, press);
    }
    tell(outcome);
}

// After a poll: a game process seen with a car whose setup is kept gets it once, while no edit waits.
void MainWindow::keepSetup() {
    if (!quietDialogs_ || busy_) return;
    if (std::all_of(settings_.kept.begin(), settings_.kept.end(), [](const std::string& f) { return f.empty(); })) return;
    HWND apply = control(Role::Apply);
    if (apply && IsWindowEnabled(apply)) return;
    std::optional<KeyOutcome> outcome;
    {
        BusyScope busy(*this);
        outcome = keptSetups_.carLoaded(state_, pages_, files_, settings_, *quietDialogs_);
    }
    if (outcome) tell(*outcome);
}

void MainWindow::tell(const KeyOutcome& outcome) {
    if (outcome.notice.empty()) return;
    notice_.show(instance_, reinterpret_cast<HWND>(static_cast<std::uintptr_t>(state_.link.LFShwnd)), outcome.notice,
                 outcome.refused, settings_.sound);
}

}  // namespace morvaine::win
