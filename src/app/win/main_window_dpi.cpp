// The main window on a monitor of another scale. The program is per-monitor DPI aware: instead of letting
// the system stretch a bitmap of the window (and blur its text), it lays the window out again from its twips
// at the new DPI, with fonts made for it, exactly as a window started on that monitor is laid out.
#include "app/win/main_window.h"

#include <commctrl.h>

namespace morvaine::win {

void MainWindow::onDpiChanged(int dpi, const RECT& suggested) {
    if (dpi <= 0) return;
    // The new fonts first: the old ones are deleted only once no control uses them any more.
    LayoutFonts fresh;
    fresh.build(dpi);
    dpi_ = dpi;
    panelLook_.captionFont = fresh.get(FontRole::Gui);
    for (const Slot& slot : slots_) placeLayoutControl(slot.hwnd, *slot.row, scale(), fresh);
    fonts_.swap(fresh);
    if (tooltip_) SendMessageW(tooltip_, TTM_SETMAXTIPWIDTH, 0, px(kTooltipMaxWidthTwips));

    // The place the system suggests, with the size the layout needs: the frame does not grow in step with
    // the client area, so the suggested size (the old one scaled) is not quite it.
    const RECT outer = layoutWindowRect(scale(), static_cast<DWORD>(GetWindowLongPtrW(hwnd_, GWL_STYLE)),
                                        static_cast<DWORD>(GetWindowLongPtrW(hwnd_, GWL_EXSTYLE)), suggested.left,
                                        suggested.top);
    SetWindowPos(hwnd_, nullptr, outer.left, outer.top, outer.right - outer.left, outer.bottom - outer.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    RedrawWindow(hwnd_, nullptr, nullptr, RDW_ERASE | RDW_INVALIDATE | RDW_ALLCHILDREN);
}

}  // namespace morvaine::win
