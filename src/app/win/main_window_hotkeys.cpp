// Changing the setup without leaving the game: the hotkeys, which reach this window whichever window is in
// front; the notice that says what a key did without taking the focus; and the setup kept per car, loaded
// into a new game process that holds the factory car. The rules are the core's (app/hotkeys.h,
// settings/settings.h); this registers, dispatches and shows.
#include <algorithm>
#include <cstdint>

#include "app/win/main_window.h"

namespace morvaine::win {

namespace {
// In twips: a point this far into the caption from the window's top-left corner must lie on a monitor.
constexpr int kCaptionGrip = 150;
}  // namespace

void MainWindow::setHotkeys(QuietDialogs* dialogs, HistoryFiles* settingsFiles, FilePath programFolder) {
    quietDialogs_ = dialogs;
    settingsFiles_ = settingsFiles;
    programFolder_ = std::move(programFolder);
    // Read now: the window opens where it was closed last.
    if (settingsFiles_) settings_ = loadSettings(*settingsFiles_, programFolder_).settings;
}

SettingsSave MainWindow::changeSetting(const std::function<void(Settings&)>& change, bool tellFailure) {
    if (!settingsFiles_) return SettingsSave::Failed;
    Settings written;
    const SettingsSave saved = changeSettings(*settingsFiles_, programFolder_, change, &written);
    settings_ = written;
    if (saved != SettingsSave::Saved && tellFailure && quietDialogs_)
        quietDialogs_->message(saved == SettingsSave::Busy ? kSettingsBusy : kSettingsNotSaved);
    return saved;
}

POINT MainWindow::startPlace() const {
    const POINT programs{px(kWindowLeft), px(kWindowTop)};
    if (!settings_.window) return programs;
    // The caption's left end must lie on a monitor, so that the window can be seen and dragged.
    const POINT place{settings_.window->left, settings_.window->top};
    const POINT caption{place.x + px(kCaptionGrip), place.y + px(kCaptionGrip)};
    return MonitorFromPoint(caption, MONITOR_DEFAULTTONULL) ? place : programs;
}

// The place the window was closed at. A window that never moved from where the program puts it leaves the
// settings as they are; nothing is told at close, when no message could be answered.
void MainWindow::rememberPlace() {
    if (!settingsFiles_ || !hwnd_ || IsIconic(hwnd_)) return;
    RECT r;
    if (!GetWindowRect(hwnd_, &r)) return;
    const WindowPlace place{r.left, r.top};
    if (settings_.window == place) return;
    if (!settings_.window && place == WindowPlace{px(kWindowLeft), px(kWindowTop)}) return;
    changeSetting([place](Settings& s) { s.window = place; }, false);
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
