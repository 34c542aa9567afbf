// The hotkeys window, opened from the Presets page: each action a key can be bound to (the preset slots 1
// to 9, undo and redo), its key and the slot's preset for the loaded car. A key is chosen with the standard
// hot-key control below the list and bound with "Set key"; a slot's preset for the loaded car is chosen
// with the open dialog; a check box switches a sound with each notice on. While the key box has the focus
// the program lets its keys go, so that a bound key pressed there reaches the box. The line at the top says
// what binding a key means: it is taken from every program, the game included. The rules are the core's
// (app/hotkeys.h); the main window registers the keys and writes the settings, and feeds this window what
// they hold.
#pragma once

#include <array>
#include <functional>
#include <string>

#include "app/hotkeys.h"
#include "app/win/companion_window.h"
#include "settings/settings.h"

namespace morvaine::win {

inline constexpr std::string_view kKeysTakenEverywhere =
    "A key bound here is taken from every program, the game included, while Morvaine runs.";
inline constexpr std::string_view kSettingsNotKnownYet =
    "settings.txt beside Morvaine could not be read yet: what it binds is not known.";

class HotkeysWindow final : public CompanionWindow {
public:
    enum Button : std::size_t { SetKey, ClearKey, ChoosePreset, ClearPreset, Close };

    struct Content {
        Settings settings;
        std::array<bool, kHotkeyActions> off{};  // bound keys the system would not register
        std::string carCode;                      // the loaded car, "" for none whose presets the slots hold
        std::string carName;
        bool known = true;                        // false while settings.txt could not be read yet
    };

    std::function<void(int action, const Hotkey& key)> onSetKey;
    std::function<void(int action)> onChoosePreset;
    std::function<void(int action)> onClearPreset;
    // "Sound with each notice" ticked or cleared.
    std::function<void(bool on)> onSound;
    // The key box gains (true) or loses (false) the focus; it loses it when the window closes too.
    std::function<void(bool focused)> onKeyBoxFocus;

    bool show(const CompanionLook& look, Content content);
    // The rows anew; the selected action stays selected.
    void update(Content content);
    bool keyBoxFocused() const { return keyBoxFocused_; }
    const std::string& carCode() const { return content_.carCode; }

private:
    void onButton(std::size_t index) override;
    void onSelectionChanged() override;
    void onCheck(bool checked) override;
    int selectedAction() const;
    static LRESULT CALLBACK keyBoxProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam, UINT_PTR id, DWORD_PTR self);
    void keyBoxFocus(bool focused);

    Content content_;
    bool keyBoxFocused_ = false;
    std::uint16_t given_ = 0;  // what the key box was given for the selected action's key
};

}  // namespace morvaine::win
