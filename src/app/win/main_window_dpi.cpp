// The main window on a monitor of another scale. The program is per-monitor DPI aware: instead of letting
// the system stretch a bitmap of the window (and blur its text), it lays the window out again from its twips
// at the new DPI, with fonts made for it, exactly as a window started on that monitor is laid out.
//
// The frame does not grow in step with the client area, so the window's size at another DPI is no linear
// scale of its size now. The system asks for it first (WM_GETDPISCALEDSIZE, Windows 10 1703 and later) and
// suggests a rectangle of that size with WM_DPICHANGED, which the window then takes as it is: had it taken
// another size than it answered, a window at the edge between two monitors could land mostly on the other
// one and flip back and forth. Where the system does not ask (older Windows, Wine), the window keeps the
// suggested place and takes the size it would have answered.
#include "app/win/main_window.h"

#include <commctrl.h>

namespace morvaine::win {

RECT MainWindow::outerRectAt(int dpi, int left, int top) const {
    return layoutWindowRect(Scale{dpi}, static_cast<DWORD>(GetWindowLongPtrW(hwnd_, GWL_STYLE)),
                            static_cast<DWORD>(GetWindowLongPtrW(hwnd_, GWL_EXSTYLE)), left, top);
}

bool MainWindow::onGetDpiScaledSize(int dpi, SIZE& size) {
    if (dpi <= 0 || !hwnd_) return false;
    const RECT outer = outerRectAt(dpi, 0, 0);
    size = {outer.right - outer.left, outer.bottom - outer.top};
    scaledSizeDpi_ = dpi;
    return true;
}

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

    const RECT outer = scaledSizeDpi_ == dpi ? suggested : outerRectAt(dpi, suggested.left, suggested.top);
    scaledSizeDpi_ = 0;
    SetWindowPos(hwnd_, nullptr, outer.left, outer.top, outer.right - outer.left, outer.bottom - outer.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    RedrawWindow(hwnd_, nullptr, nullptr, RDW_ERASE | RDW_INVALIDATE | RDW_ALLCHILDREN);
}

}  // namespace morvaine::win
