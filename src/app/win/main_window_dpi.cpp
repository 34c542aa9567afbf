// The main window on a monitor of another scale. The program is per-monitor DPI aware: instead of letting
// the system stretch a bitmap of the window (and blur its text), it lays the window out again from its twips
// at the new DPI, with fonts made for it, exactly as a window started on that monitor is laid out. When and
// where the window moves is the window base's (window_base.h).
#include "app/win/main_window.h"

#include <commctrl.h>

namespace morvaine::win {

RECT MainWindow::outerRectAt(int dpi, int left, int top) const {
    return layoutWindowRect(Scale{dpi}, static_cast<DWORD>(GetWindowLongPtrW(hwnd_, GWL_STYLE)),
                            static_cast<DWORD>(GetWindowLongPtrW(hwnd_, GWL_EXSTYLE)), left, top);
}

void MainWindow::takeDpi(int dpi) {
    // The new fonts first: the old ones are deleted only once no control uses them any more.
    LayoutFonts fresh;
    fresh.build(dpi);
    panelLook_.captionFont = fresh.get(FontRole::Gui);
    for (const Slot& slot : controls_.slots()) placeLayoutControl(slot.hwnd, *slot.row, scale(), fresh);
    fonts_.swap(fresh);
    if (tooltip_) SendMessageW(tooltip_, TTM_SETMAXTIPWIDTH, 0, px(kTooltipMaxWidthTwips));
}

}  // namespace morvaine::win
