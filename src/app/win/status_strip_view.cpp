/*
 * Passes the polled status on to the strip's controls, comparing with what was shown before so
 * that repeated calls do not cause needless repaints.
 */
#include "app/win/status_strip_view.h"

#include <string>
#include <utility>

#include "app/accessible_text.h"

namespace morvaine::win {

namespace {

void setTextIfChanged(HWND box, std::string_view text) {
    // Reads the box itself, so no copy of the text needs keeping in step.
    if (box && textOf(box) != text) setTextOf(box, text);
}

}  // namespace

void StatusStripView::setGameLamp(bool on) {
    HWND lamp = controls_.control(Role::GameLamp);
    // exchange stores the new state and returns the old one for the comparison.
    if (std::exchange(gameLampOn_, on) != on) InvalidateRect(lamp, nullptr, TRUE);
    announcer_.say(lamp, gameLampName(on));
}

void StatusStripView::setCarLamp(bool on) {
    HWND lamp = controls_.control(Role::CarLamp);
    if (std::exchange(carLampOn_, on) != on) InvalidateRect(lamp, nullptr, TRUE);
    // Called even when the lamp is unchanged, because its name also depends on the car's name.
    announcer_.say(lamp, carLampName(on, state_.car.CARname));
}

void StatusStripView::setCarCode(std::string_view code) { setTextIfChanged(controls_.control(Role::CarCode), code); }

void StatusStripView::setCarName(std::string_view name) { setTextIfChanged(controls_.control(Role::CarName), name); }

void StatusStripView::setRestartOffer(bool shown) {
    HWND button = controls_.control(Role::RestartElevated);
    if (!button) return;
    // A hidden button keeps no focus that the keyboard could use.
    if (!shown && GetFocus() == button) SetFocus(GetAncestor(button, GA_ROOT));
    // SW_SHOWNA shows the button without activating it.
    ShowWindow(button, shown ? SW_SHOWNA : SW_HIDE);
}

}  // namespace morvaine::win
