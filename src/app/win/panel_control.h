// The container panels of the main window: the menu, the status panel, the pages and the tyre groups.
// A panel paints its colour and an etched frame (with its caption on the frame when it has one, like a
// group box) and hands every notification of its children on to the top-level window, so that the main
// window handles all controls in one place however deeply they sit.
#pragma once

#include <windows.h>

namespace morvaine::win {

inline constexpr wchar_t kPanelClass[] = L"MorvainePanel";

// How a panel looks; owned by the window that creates the panel and alive as long as the panel.
struct PanelLook {
    COLORREF colour;
    HBRUSH brush;
    HFONT captionFont;
};

bool registerPanelClass(HINSTANCE instance);

// A hidden or visible panel at `rect` (pixels, in the parent's client area), with a control id like any
// other child, so that it can be told apart from outside the process too.
HWND createPanel(HWND parent, const RECT& rect, const wchar_t* caption, bool visible, PanelLook& look,
                 HINSTANCE instance, int id = 0);

}  // namespace morvaine::win
