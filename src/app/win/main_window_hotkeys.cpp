// Changing the setup without leaving the game: the hotkeys, which reach this window whichever window is in
// front; the notice that says what a key did without taking the focus; and the setup kept per car, loaded
// into a new game process that holds the factory car. The rules are the core's (app/hotkeys.h,
// settings/settings.h); this registers, dispatches and shows.
#include <algorithm>
#include <cstdint>

#include "app/win/main_window.h"
#include "presets/preset_file.h"

namespace morvaine::win {

namespace {
// In twips: a point this far into the caption from the window's top-left corner must lie on a monitor.
constexpr int kCaptionGrip = 150;
}  // namespace

void MainWindow::setHotkeys(FilesUnderLock* settingsFiles, FilePath programFolder) {
    releaseHotkeys();
    settingsFiles_ = settingsFiles;
    programFolder_ = std::move(programFolder);
    // Read now: the window opens where it was closed last. A file another program holds is read again at
    // each poll until it can be (and said once then).
    settingsRead_ = false;
    if (settingsFiles_) readSettings(false);
    holdKeysAsWanted();
}

bool MainWindow::readSettings(bool tellFailure) {
    const SettingsReading reading = loadSettings(*settingsFiles_, programFolder_);
    if (reading.unreadable) {
        if (tellFailure) {
            settingsFailureTold_ = true;
            gate_.message(kSettingsUnreadable);
        }
        return false;
    }
    settings_ = reading.settings;
    settingsRead_ = true;
    return true;
}

SettingsSave MainWindow::changeSetting(const std::function<void(Settings&)>& change, bool tellFailure) {
    if (!settingsFiles_) return SettingsSave::Failed;
    // Left as it is when the file could not even be read.
    Settings written = settings_;
    const SettingsSave saved = changeSettings(*settingsFiles_, programFolder_, change, &written);
    settings_ = written;
    if (saved == SettingsSave::Saved) settingsRead_ = true;
    if (saved != SettingsSave::Saved && tellFailure)
        gate_.message(saved == SettingsSave::Busy       ? kSettingsBusy
                      : saved == SettingsSave::TooLarge ? kSettingsTooLarge
                                                        : kSettingsNotSaved);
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

// The place the window was closed at. A window that never moved from where it opened leaves the settings
// as they are (they may hold a place this copy could not read when it opened); nothing is told at close,
// when no message could be answered.
void MainWindow::rememberPlace() {
    if (!settingsFiles_ || !hwnd_ || IsIconic(hwnd_)) return;
    RECT r;
    if (!GetWindowRect(hwnd_, &r)) return;
    const WindowPlace place{r.left, r.top};
    if (settings_.window == place || place == openedAt_) return;
    changeSetting([place](Settings& s) { s.window = place; }, false);
}

// The settings read at last (another program held the file before): the keys they bind, the open Hotkeys
// window and the Presets page follow them.
void MainWindow::settingsNowKnown() {
    releaseHotkeys();
    holdKeysAsWanted();
    if (hotkeysWindow_.isOpen()) hotkeysWindow_.update(hotkeysContent());
    showKeptSetup();
}

void MainWindow::holdKeysAsWanted() {
    const bool wanted = hwnd_ && settingsFiles_ && !closingForRestart_ && !gate_.handoverWaits() &&
                        !hotkeysWindow_.keyBoxFocused();
    if (!wanted) {
        releaseHotkeys();
        return;
    }
    if (!keysHeld_ && gate_.open()) rebindHotkeys();
}

// Every key the settings bind registered for this window anew (another copy may have changed them).
void MainWindow::rebindHotkeys() {
    if (!hwnd_ || !settingsFiles_ || closingForRestart_ || gate_.handoverWaits() || hotkeysWindow_.keyBoxFocused())
        return;
    hotkeyPort_.setWindow(hwnd_);
    keysNotBound_ = bindings_.bind(hotkeyPort_, settings_.keys);
    keysHeld_ = true;
}

void MainWindow::releaseHotkeys() {
    bindings_.release(hotkeyPort_);
    keysHeld_ = false;
}

// A key's command runs only between other work: during a command or a modal dialog it is refused, and the
// notice says so.
void MainWindow::onHotkey(WPARAM id) {
    const int action = hotkeyPort_.pressed(id);
    if (action < 0 || !settingsFiles_) return;
    HWND apply = control(Role::Apply);
    tell(runHotkey(state_, pages_, files_, settings_, gate_, KeyPress{action, apply && IsWindowEnabled(apply)}));
}

// After a poll: a game process seen with a car whose setup is kept gets it once, while no edit waits. Every
// game process seen is marked seen, kept setup or not: one kept later waits for the next game. While the
// settings could not be read yet, nothing is known of kept setups, and no game counts as seen.
void MainWindow::keepSetup() {
    if (!settingsFiles_ || !settingsRead_) return;
    HWND apply = control(Role::Apply);
    if (apply && IsWindowEnabled(apply)) return;
    if (const std::optional<KeyOutcome> outcome = keptSetups_.carLoaded(state_, pages_, files_, settings_, gate_))
        tell(*outcome);
}

void MainWindow::tell(const KeyOutcome& outcome) {
    if (outcome.notice.empty()) return;
    notice_.show(instance_, reinterpret_cast<HWND>(static_cast<std::uintptr_t>(state_.link.LFShwnd)), outcome.notice,
                 outcome.refused, settings_.sound);
}

// ---------------------------------------------------------------------------------------------------
// The Presets page: the kept setup and the hotkeys window

void MainWindow::showKeptSetup() {
    // The hotkeys window lists the slots' presets for the car loaded now.
    if (hotkeysWindow_.isOpen() && hotkeysWindow_.carCode() != hotkeysContent().carCode)
        hotkeysWindow_.update(hotkeysContent());
    // A page not built yet is shown right when it is (the next poll at the latest).
    HWND label = controls_.built(Role::KeptLabel);
    HWND button = controls_.built(Role::KeepSetup);
    if (!label || !button) return;
    const bool editable = settingsCar(state_.car.CARcode) >= 0 && state_.car.CARfound != 0;
    const std::string text = editable ? keptSetupText(settings_, state_.car.CARcode, state_.car.CARname) : std::string();
    if (textOf(label) != text) setTextOf(label, text);
    const bool kept = editable && !settings_.kept[static_cast<std::size_t>(settingsCar(state_.car.CARcode))].empty();
    const std::string_view caption = kept ? "Stop keeping" : "Keep...";
    if (textOf(button) != caption) {
        setTextOf(button, caption);
        InvalidateRect(button, nullptr, TRUE);
    }
    if ((IsWindowEnabled(button) != FALSE) != editable) EnableWindow(button, editable);
}

// A preset of the loaded car from the open dialog, as the settings name it; nothing when none was chosen or
// the one chosen cannot be (the message says why).
std::optional<std::string> MainWindow::choosePresetForSettings() {
    FileDialogSetup setup;
    setup.initialFolder = presetsFolder_;
    const std::optional<FilePath> file = state_.dialogs().choosePresetFile(FileDialogMode::Open, setup);
    if (!file) return std::nullopt;
    SettingsPreset chosen = presetForSettings(state_, files_, *file);
    if (chosen.path.empty()) {
        state_.dialogs().message(chosen.failure, chosen.failureTitle);
        return std::nullopt;
    }
    return std::move(chosen.path);
}

// "Keep...": a preset of the loaded car, loaded into each new game that holds this car at its factory
// values; once one is kept, the same button stops keeping it.
void MainWindow::KeepSetup_btn_Click() {
    if (!settingsFiles_) return;
    const int car = settingsCar(state_.car.CARcode);
    if (car < 0 || state_.car.CARfound == 0) return;
    if (!settings_.kept[static_cast<std::size_t>(car)].empty()) {
        changeSetting([car](Settings& s) { s.kept[static_cast<std::size_t>(car)].clear(); });
    } else {
        const std::optional<std::string> chosen = choosePresetForSettings();
        if (!chosen) return;
        // The game running now keeps what the player has loaded into it; the next one gets the setup.
        keptSetups_.seen(state_);
        changeSetting([car, &chosen](Settings& s) { s.kept[static_cast<std::size_t>(car)] = *chosen; });
    }
    showKeptSetup();
}

HotkeysWindow::Content MainWindow::hotkeysContent() const {
    HotkeysWindow::Content content;
    content.settings = settings_;
    for (int action : keysNotBound_) content.off[static_cast<std::size_t>(action)] = true;
    if (settingsCar(state_.car.CARcode) >= 0 && state_.car.CARfound != 0) {
        content.carCode = state_.car.CARcode;
        content.carName = state_.car.CARname;
    }
    return content;
}

void MainWindow::Hotkeys_btn_Click() {
    if (!settingsFiles_) return;
    // The file as it is now: another copy may have changed it. One that cannot be read leaves the settings
    // and the keys as they were, and says so.
    if (readSettings(true)) rebindHotkeys();
    // Each control of the window is a command of its own; a refused one leaves the window showing the
    // settings as they are.
    hotkeysWindow_.onSetKey = [this](int action, const Hotkey& key) {
        command([&] { setHotkey(action, key); });
    };
    hotkeysWindow_.onChoosePreset = [this](int action) { command([&] { chooseSlotPreset(action); }); };
    hotkeysWindow_.onClearPreset = [this](int action) { command([&] { clearSlotPreset(action); }); };
    hotkeysWindow_.onSound = [this](bool on) {
        command([&] { changeSetting([on](Settings& s) { s.sound = on; }); });
        hotkeysWindow_.update(hotkeysContent());
    };
    // A key is bound by pressing it in the key box; a key the program holds would reach the program instead,
    // so the keys are let go while the box has the focus, and taken again once it has lost it.
    hotkeysWindow_.onKeyBoxFocus = [this](bool) { holdKeysAsWanted(); };
    hotkeysWindow_.show(companionLook(), hotkeysContent());
}

void MainWindow::setHotkey(int action, const Hotkey& key) {
    const KeyChoice choice = chooseHotkey(settings_, action, key, keyName(key.key), hotkeyPort_, bindings_);
    if (!choice.settings) {
        state_.dialogs().message(choice.message);
    } else {
        const Hotkey chosen = choice.settings->keys[static_cast<std::size_t>(action)];
        changeSetting([action, chosen](Settings& s) {
            // A key another copy bound meanwhile to another action goes to this one.
            for (Hotkey& other : s.keys)
                if (chosen.bound() && other == chosen) other = {};
            s.keys[static_cast<std::size_t>(action)] = chosen;
        });
    }
    // What the file holds now is what is registered, unless the key box (where Enter sets the key) still
    // has the focus.
    releaseHotkeys();
    rebindHotkeys();
    hotkeysWindow_.update(hotkeysContent());
}

void MainWindow::chooseSlotPreset(int action) {
    const int car = settingsCar(state_.car.CARcode);
    if (car < 0 || state_.car.CARfound == 0 || action < 0 || action >= kPresetSlots) return;
    const std::optional<std::string> chosen = choosePresetForSettings();
    if (!chosen) return;
    changeSetting([car, action, &chosen](Settings& s) {
        s.slots[static_cast<std::size_t>(car)][static_cast<std::size_t>(action)] = *chosen;
    });
    hotkeysWindow_.update(hotkeysContent());
}

void MainWindow::clearSlotPreset(int action) {
    const int car = settingsCar(state_.car.CARcode);
    if (car < 0 || action < 0 || action >= kPresetSlots) return;
    changeSetting([car, action](Settings& s) {
        s.slots[static_cast<std::size_t>(car)][static_cast<std::size_t>(action)].clear();
    });
    hotkeysWindow_.update(hotkeysContent());
}

}  // namespace morvaine::win
