#include "app/win/in_game_controls.h"

#include <cstdint>
#include <utility>

namespace morvaine::win {

namespace {
// In twips: a point this far into the caption from the window's top-left corner must lie on a monitor.
constexpr int kCaptionGrip = 150;
}  // namespace

// ---------------------------------------------------------------------------------------------------
// The settings and the main window's place

void InGameControls::setSettings(FilesUnderLock* files, FilePath programFolder) {
    releaseHotkeys();
    store_.attach(files, std::move(programFolder));
    // Read now: the window opens where it was closed last.
    readSettings(false);
    holdKeysAsWanted();
}

bool InGameControls::readSettings(bool tellFailure) {
    if (!store_.attached()) return false;
    if (store_.read()) return true;
    if (tellFailure) {
        failureTold_ = true;
        host_.gate.message(kSettingsUnreadable);
    }
    return false;
}

// The settings read at last (another program held the file before): the keys they bind, the open Hotkeys
// window and the Presets page follow them.
void InGameControls::settingsNowKnown() {
    releaseHotkeys();
    holdKeysAsWanted();
    if (hotkeysWindow_.isOpen()) hotkeysWindow_.update(hotkeysContent());
    showKeptSetup();
}

SettingsSave InGameControls::changeSetting(const std::function<void(Settings&)>& change, bool tellFailure) {
    const SettingsSave saved = store_.change(change);
    if (saved != SettingsSave::Saved && tellFailure && store_.attached())
        host_.gate.message(saved == SettingsSave::Busy       ? kSettingsBusy
                           : saved == SettingsSave::TooLarge ? kSettingsTooLarge
                                                             : kSettingsNotSaved);
    return saved;
}

POINT InGameControls::startPlace(Scale scale) const {
    const POINT programs{scale.px(kWindowLeft), scale.px(kWindowTop)};
    const std::optional<WindowPlace>& kept = store_.settings().window;
    if (!kept) return programs;
    // The caption's left end must lie on a monitor, so that the window can be seen and dragged.
    const POINT caption{kept->left + scale.px(kCaptionGrip), kept->top + scale.px(kCaptionGrip)};
    return MonitorFromPoint(caption, MONITOR_DEFAULTTONULL) ? POINT{kept->left, kept->top} : programs;
}

void InGameControls::windowMade(HWND window, HINSTANCE instance, POINT openedAt) {
    window_ = window;
    instance_ = instance;
    openedAt_ = WindowPlace{openedAt.x, openedAt.y};
    holdKeysAsWanted();
}

// The place the window was closed at. A window that never moved from where it opened leaves the settings
// as they are (they may hold a place this copy could not read when it opened); nothing is told at close,
// when no message could be answered.
void InGameControls::windowCloses() {
    neverTakeKeysAgain();
    if (!store_.attached() || !window_ || IsIconic(window_)) return;
    RECT r;
    if (!GetWindowRect(window_, &r)) return;
    const WindowPlace place{r.left, r.top};
    if (store_.settings().window == place || place == openedAt_) return;
    changeSetting([place](Settings& s) { s.window = place; }, false);
}

// ---------------------------------------------------------------------------------------------------
// The keys

void InGameControls::holdKeysAsWanted() {
    const bool wanted = window_ && store_.attached() && !closing_ && !host_.gate.handoverWaits() &&
                        !hotkeysWindow_.keyBoxFocused();
    if (!wanted) {
        releaseHotkeys();
        return;
    }
    if (!keysHeld_ && host_.gate.open()) rebindHotkeys();
}

// Every key the settings bind registered for the window anew (another copy may have changed them).
void InGameControls::rebindHotkeys() {
    if (!window_ || !store_.attached() || closing_ || host_.gate.handoverWaits() || hotkeysWindow_.keyBoxFocused())
        return;
    hotkeyPort_.setWindow(window_);
    keysNotBound_ = bindings_.bind(hotkeyPort_, store_.settings().keys);
    keysHeld_ = true;
}

void InGameControls::releaseHotkeys() {
    bindings_.release(hotkeyPort_);
    keysHeld_ = false;
}

// A key's command runs only between other work: during a command or a modal dialog it is refused, and the
// notice says so.
void InGameControls::onHotkey(WPARAM id) {
    const int action = hotkeyPort_.pressed(id);
    if (action < 0 || !store_.attached()) return;
    tell(runHotkey(host_.state, host_.view, host_.files, store_.settings(), host_.gate,
                   KeyPress{action, host_.editsWait()}));
}

void InGameControls::tell(const KeyOutcome& outcome) {
    if (outcome.notice.empty()) return;
    notice_.show(instance_, reinterpret_cast<HWND>(static_cast<std::uintptr_t>(host_.state.link.LFShwnd)),
                 outcome.notice, outcome.refused, store_.settings().sound);
}

// ---------------------------------------------------------------------------------------------------
// After a poll: the kept setups and the Presets page

void InGameControls::afterPoll() {
    // Settings another program held at the start are read as soon as they can be, and settings another
    // running copy changed as soon as it has, before any kept setup is tried: a game seen meanwhile waits
    // for them. A failed read is said once, at the start; later ones leave the settings as they were.
    if (store_.attached() && (!store_.known() || store_.changedOnDisk()) &&
        readSettings(!store_.known() && !failureTold_))
        settingsNowKnown();
    keepSetup();
    showKeptSetup();
}

// A game process seen with a car whose setup is kept gets it once, while no edit waits. Every game process
// seen is marked seen, kept setup or not: one kept later waits for the next game. While the settings could
// not be read yet, nothing is known of kept setups, and no game counts as seen.
void InGameControls::keepSetup() {
    if (!store_.attached() || !store_.known()) return;
    // A game first seen while edits wait (texts handed over, typed for it) is the player's: it is seen, and
    // its kept setup waits for the next game.
    if (host_.editsWait()) {
        keptSetups_.seen(host_.state);
        return;
    }
    if (const std::optional<KeyOutcome> outcome =
            keptSetups_.carLoaded(host_.state, host_.view, host_.files, store_.settings(), host_.gate))
        tell(*outcome);
}

void InGameControls::showKeptSetup() {
    const EditorState& s = host_.state;
    // The hotkeys window lists the slots' presets for the car loaded now.
    if (hotkeysWindow_.isOpen() && hotkeysWindow_.carCode() != hotkeysContent().carCode)
        hotkeysWindow_.update(hotkeysContent());
    // A page not built yet is shown right when it is (the next poll at the latest).
    HWND label = host_.controls.built(Role::KeptLabel);
    HWND button = host_.controls.built(Role::KeepSetup);
    if (!label || !button) return;
    // While settings.txt could not be read, nothing is said to be kept or not.
    const bool unknown = store_.attached() && !store_.known();
    const bool editable = settingsCar(s.car.CARcode) >= 0 && s.car.CARfound != 0 && !unknown;
    const Settings& settings = store_.settings();
    const std::string text = editable  ? keptSetupText(settings, s.car.CARcode, s.car.CARname)
                             : unknown ? std::string(kSettingsNotReadYet)
                                       : std::string();
    if (textOf(label) != text) setTextOf(label, text);
    const bool kept = editable && !settings.kept[static_cast<std::size_t>(settingsCar(s.car.CARcode))].empty();
    const std::string_view caption = kept ? "Stop keeping" : "Keep...";
    if (textOf(button) != caption) {
        setTextOf(button, caption);
        InvalidateRect(button, nullptr, TRUE);
    }
    if ((IsWindowEnabled(button) != FALSE) != editable) EnableWindow(button, editable);
}

// A preset of the loaded car from the open dialog, as the settings name it; nothing when none was chosen or
// the one chosen cannot be (the message says why).
std::optional<std::string> InGameControls::choosePresetForSettings() {
    FileDialogSetup setup;
    setup.initialFolder = host_.presetsFolder;
    const std::optional<FilePath> file = host_.state.dialogs().choosePresetFile(FileDialogMode::Open, setup);
    if (!file) return std::nullopt;
    SettingsPreset chosen = presetForSettings(host_.state, host_.files, *file);
    if (chosen.path.empty()) {
        host_.state.dialogs().message(chosen.failure, chosen.failureTitle);
        return std::nullopt;
    }
    return std::move(chosen.path);
}

// "Keep...": a preset of the loaded car, loaded into each new game that holds this car at its factory
// values; once one is kept, the same button stops keeping it. A command of the window's.
void InGameControls::keepClicked() {
    const EditorState& s = host_.state;
    const int car = settingsCar(s.car.CARcode);
    if (!store_.attached() || car < 0 || s.car.CARfound == 0) return;
    if (!store_.settings().kept[static_cast<std::size_t>(car)].empty()) {
        changeSetting([car](Settings& settings) { settings.kept[static_cast<std::size_t>(car)].clear(); });
    } else {
        const std::optional<std::string> chosen = choosePresetForSettings();
        if (!chosen) return;
        // The game running now keeps what the player has loaded into it; the next one gets the setup.
        keptSetups_.seen(s);
        changeSetting([car, &chosen](Settings& settings) { settings.kept[static_cast<std::size_t>(car)] = *chosen; });
    }
    showKeptSetup();
}

// ---------------------------------------------------------------------------------------------------
// The Hotkeys window

HotkeysWindow::Content InGameControls::hotkeysContent() const {
    const EditorState& s = host_.state;
    HotkeysWindow::Content content;
    content.settings = store_.settings();
    content.known = store_.known();
    for (int action : keysNotBound_) content.off[static_cast<std::size_t>(action)] = true;
    if (settingsCar(s.car.CARcode) >= 0 && s.car.CARfound != 0) {
        content.carCode = s.car.CARcode;
        content.carName = s.car.CARname;
    }
    return content;
}

// "Hotkeys...": a command of the window's.
void InGameControls::hotkeysClicked() {
    if (!store_.attached()) return;
    // The file as it is now: another copy may have changed it. One that cannot be read leaves the settings
    // and the keys as they were, and says so.
    if (readSettings(true)) {
        releaseHotkeys();
        rebindHotkeys();
    }
    // Each control of the window is a command of its own; a refused one leaves the window showing the
    // settings as they are.
    hotkeysWindow_.onSetKey = [this](int action, const Hotkey& key) { command([&] { setHotkey(action, key); }); };
    hotkeysWindow_.onChoosePreset = [this](int action) { command([&] { chooseSlotPreset(action); }); };
    hotkeysWindow_.onClearPreset = [this](int action) { command([&] { clearSlotPreset(action); }); };
    hotkeysWindow_.onSound = [this](bool on) {
        command([&] { changeSetting([on](Settings& s) { s.sound = on; }); });
        hotkeysWindow_.update(hotkeysContent());
    };
    // A key is bound by pressing it in the key box; a key the program holds would reach the program instead,
    // so the keys are let go while the box has the focus, and taken again once it has lost it.
    hotkeysWindow_.onKeyBoxFocus = [this](bool) { holdKeysAsWanted(); };
    hotkeysWindow_.show(host_.look(), hotkeysContent());
}

void InGameControls::setHotkey(int action, const Hotkey& key) {
    const KeyChoice choice = chooseHotkey(store_.settings(), action, key, keyName(key.key), hotkeyPort_, bindings_);
    if (!choice.settings) {
        host_.state.dialogs().message(choice.message);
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

void InGameControls::chooseSlotPreset(int action) {
    const int car = settingsCar(host_.state.car.CARcode);
    if (car < 0 || host_.state.car.CARfound == 0 || action < 0 || action >= kPresetSlots) return;
    const std::optional<std::string> chosen = choosePresetForSettings();
    if (!chosen) return;
    changeSetting([car, action, &chosen](Settings& s) {
        s.slots[static_cast<std::size_t>(car)][static_cast<std::size_t>(action)] = *chosen;
    });
    hotkeysWindow_.update(hotkeysContent());
}

void InGameControls::clearSlotPreset(int action) {
    const int car = settingsCar(host_.state.car.CARcode);
    if (car < 0 || action < 0 || action >= kPresetSlots) return;
    changeSetting([car, action](Settings& s) {
        s.slots[static_cast<std::size_t>(car)][static_cast<std::size_t>(action)].clear();
    });
    hotkeysWindow_.update(hotkeysContent());
}

}  // namespace morvaine::win
