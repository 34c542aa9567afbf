// Creating and placing the main window's controls at a DPI. The layout is in twips; this turns a row of it
// into a control of the right size, font and contents at the DPI of the monitor the window is on, and
// moves an existing control to where the same row lies at another DPI. Start-up and a move to a monitor
// of another scale go through the same code, so a window that changed its DPI looks exactly like one that
// started at it.
#pragma once

#include <windows.h>

#include <array>

#include "app/win/gdi_handles.h"
#include "app/win/layout.h"
#include "app/win/panel_control.h"
#include "app/win/picture_control.h"

namespace morvaine::win {

// Buttons the window draws itself (all of its push buttons).
bool isButton(Role role);
// Containers: the menu, the status panel, the pages and the tyre groups.
bool isPanel(Role role);
// A control that lies on one of the pages (or in a group on one).
bool insidePage(const ControlSpec& row);
// The page a control lies on (in a group on it, too), or -1 for one outside the pages.
int pageHolding(const ControlSpec& row);

// Tooltips wrap at this width (300 pixels at 96 dpi).
inline constexpr int kTooltipMaxWidthTwips = 4500;

// Twips to pixels at one DPI: pixels = twips x dpi / 1440.
struct Scale {
    int dpi = 96;
    int px(int twips) const { return MulDiv(twips, dpi, 1440); }
    RECT pixels(const TwipRect& r) const;
};

// The default GUI font (8 pt of the system's dialog face) made for this DPI: the stock object has that
// size only at 96 dpi. Null when it cannot be made.
Font makeGuiFont(int dpi);

// The layout's fonts at one DPI (point size x dpi / 72).
class LayoutFonts {
public:
    // Makes the set afresh; the previous fonts are deleted, so every control must have been given the new
    // ones first (see swap).
    void build(int dpi);
    // The font for a role; the default GUI font when it could not be made.
    HFONT get(FontRole role) const;
    void swap(LayoutFonts& other) noexcept { fonts_.swap(other.fonts_); }

private:
    std::array<Font, 6> fonts_;  // by FontRole
};

// The client area the window needs at this scale: the size the layout was drawn for, or the extent of the
// window-level controls when the rounding of twips to pixels makes them reach further.
RECT layoutClientRect(const Scale& scale);
// The outer rectangle of a window of these styles around that client area, with its top-left corner at
// (left, top).
RECT layoutWindowRect(const Scale& scale, DWORD style, DWORD exStyle, int left, int top);

// What creating a control needs beside its row: its window id and the things the window owns.
struct ControlContext {
    HINSTANCE instance;
    const LayoutFonts& fonts;
    PanelLook& panelLook;
    PictureControl& picture;
};

// Creates the control of `row` in `parent` at this scale, with its font, margins and (for a list) its items
// and closed height.
HWND createLayoutControl(const ControlSpec& row, HWND parent, int id, const Scale& scale, const ControlContext& context);

// Moves and sizes a control made from `row` to where the row lies at this scale and gives it the font of
// that scale. Its text, selection and focus stay as they are.
void placeLayoutControl(HWND control, const ControlSpec& row, const Scale& scale, const LayoutFonts& fonts);

}  // namespace morvaine::win
