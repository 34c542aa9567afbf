/*
 * Shows a short text in a small layered popup and takes it away again by a timer. The window is
 * created on the first show and reused afterwards. Each show stores the text and colour choice,
 * measures and places the window while that text is known, then makes it visible and paints it at
 * once. Measuring and painting share the text, the font and the DPI the font was made for, so the
 * text fits the size chosen for it.
 */
#include "app/win/notice_window.h"

#include <algorithm>

#include "app/win/window_frame.h"
#include "platform/text_conversion.h"

namespace morvaine::win {

namespace {

constexpr wchar_t kNoticeClass[] = L"MorvaineNotice";
constexpr UINT_PTR kHideTimer = 1;
constexpr COLORREF kNoticeBackground = RGB(32, 32, 32);
constexpr COLORREF kNoticeText = RGB(255, 255, 255);
constexpr COLORREF kRefusedText = RGB(255, 200, 120);
constexpr BYTE kNoticeOpacity = 235;
// In pixels at 96 DPI: the space around the text, the gap to the monitor's edge, the widest line.
constexpr int kPadding = 12;
constexpr int kMargin = 24;
constexpr int kMaxTextWidth = 480;

// MulDiv rounds to the nearest pixel: 12 at 120 DPI gives 15, and 24 at 144 DPI gives 36.
int scaled(int pixels, int dpi) { return MulDiv(pixels, dpi, 96); }

}  // namespace

// The base class does not destroy the window. Doing it here, while the members still exist, lets
// the last messages reach a whole object; WM_NCDESTROY then clears hwnd_.
NoticeWindow::~NoticeWindow() {
    if (hwnd_) DestroyWindow(hwnd_);
}

bool NoticeWindow::create(HINSTANCE instance) {
    if (hwnd_) return true;
    if (!registerClass(instance, kNoticeClass, 0, nullptr, nullptr)) return false;
    // Never activated, above every other window, off the taskbar and Alt+Tab, see-through for the mouse.
    const DWORD exStyle = WS_EX_NOACTIVATE | WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_LAYERED | WS_EX_TRANSPARENT;
    // The result is not needed: the window procedure sets hwnd_ at WM_NCCREATE and clears it again
    // if creation fails later. The 1 by 1 size only lasts until place().
    createWindow(exStyle, kNoticeClass, L"", WS_POPUP, RECT{0, 0, 1, 1}, nullptr, nullptr, instance);
    if (!hwnd_) return false;
    // A layered window stays invisible until its attributes are set. 235 of 255 is about 92
    // percent opaque.
    SetLayeredWindowAttributes(hwnd_, 0, kNoticeOpacity, LWA_ALPHA);
    return true;
}

bool NoticeWindow::show(HINSTANCE instance, HWND gameWindow, std::string_view text, bool refused, bool sound,
                        UINT milliseconds) {
    if (!create(instance)) return false;
    text_ = fromUtf8(text);
    refused_ = refused;
    // The window's name is its text: the alert below has a screen reader read it.
    SetWindowTextW(hwnd_, text_.c_str());
    // The size depends on text_, so this follows the assignment, and it precedes showing so that
    // the window does not appear at its old place.
    place(gameWindow);
    SetWindowPos(hwnd_, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    InvalidateRect(hwnd_, nullptr, TRUE);
    UpdateWindow(hwnd_);
    NotifyWinEvent(EVENT_SYSTEM_ALERT, hwnd_, OBJID_CLIENT, CHILDID_SELF);
    if (sound) MessageBeep(refused ? MB_ICONHAND : MB_OK);
    // Setting a timer with the same id restarts it, so a notice shown over another gets its full
    // time.
    SetTimer(hwnd_, kHideTimer, milliseconds, nullptr);
    return true;
}

void NoticeWindow::hide() {
    if (!hwnd_) return;
    // A timer set by SetTimer repeats until it is killed.
    KillTimer(hwnd_, kHideTimer);
    ShowWindow(hwnd_, SW_HIDE);
}

// On the monitor that holds `gameWindow`, first, so that the window takes that monitor's DPI; then its size at
// that DPI, at the top-right corner of the monitor's work area.
void NoticeWindow::place(HWND gameWindow) {
    HMONITOR monitor = gameWindow ? MonitorFromWindow(gameWindow, MONITOR_DEFAULTTOPRIMARY)
                            : MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (!GetMonitorInfoW(monitor, &info)) SystemParametersInfoW(SPI_GETWORKAREA, 0, &info.rcWork, 0);
    const RECT work = info.rcWork;
    SetWindowPos(hwnd_, nullptr, work.left, work.top, 1, 1, SWP_NOZORDER | SWP_NOACTIVATE);
    const int dpi = static_cast<int>(dpiOfWindow(hwnd_));

    // The font is kept until the DPI changes, as only its size depends on the monitor.
    if (!font_ || fontDpi_ != dpi) {
        NONCLIENTMETRICSW metrics{};
        metrics.cbSize = sizeof metrics;
        SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
        LOGFONTW face = metrics.lfMessageFont;
        // The metrics are for the system DPI, so the height is rescaled and then enlarged by a
        // quarter: -12 at a system DPI of 96 becomes -18 at 144, then -22. A negative height means
        // character height; -12 stands in when the metrics give none.
        face.lfHeight = MulDiv(face.lfHeight != 0 ? face.lfHeight : -12, dpi, static_cast<int>(systemDpi())) * 5 / 4;
        face.lfWeight = FW_SEMIBOLD;
        font_.reset(CreateFontIndirectW(&face));
        fontDpi_ = dpi;
    }
    RECT textRect{0, 0, scaled(kMaxTextWidth, dpi), 0};
    if (HDC dc = GetDC(hwnd_)) {
        const SelectedObject font(dc, font_.get());
        DrawTextW(dc, text_.c_str(), static_cast<int>(text_.size()), &textRect, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
        ReleaseDC(hwnd_, dc);
    }
    // At 144 DPI a text 300 pixels wide gives 300 + 2 * 18 = 336. The popup has no border, so this
    // is the client width too.
    const int width = textRect.right + 2 * scaled(kPadding, dpi);
    const int height = textRect.bottom + 2 * scaled(kPadding, dpi);
    // With the work area ending at 1920, that width and a margin of 36 give 1548. A notice too
    // wide for the area starts at its left edge, keeping the beginning of the text visible.
    const int left = std::max(work.left, work.right - scaled(kMargin, dpi) - width);
    const int top = work.top + scaled(kMargin, dpi);
    SetWindowPos(hwnd_, nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

void NoticeWindow::paint() {
    PaintScope scope(hwnd_);
    RECT client;
    GetClientRect(hwnd_, &client);
    const Brush background(CreateSolidBrush(kNoticeBackground));
    FillRect(scope.dc(), &client, background.get());
    const int padding = scaled(kPadding, fontDpi_ > 0 ? fontDpi_ : 96);
    // Takes off the padding that place() added, leaving the measured text rectangle; the
    // word-break flags must match there and here or lines would wrap differently.
    InflateRect(&client, -padding, -padding);
    const SelectedObject font(scope.dc(), font_.get());
    SetBkMode(scope.dc(), TRANSPARENT);
    SetTextColor(scope.dc(), refused_ ? kRefusedText : kNoticeText);
    DrawTextW(scope.dc(), text_.c_str(), static_cast<int>(text_.size()), &client, DT_WORDBREAK | DT_NOPREFIX);
}

LRESULT NoticeWindow::handle(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_PAINT:
        paint();
        return 0;
    case WM_ERASEBKGND:
        // Reported as erased because paint() fills the whole client area itself.
        return 1;
    case WM_MOUSEACTIVATE:
        return MA_NOACTIVATE;
    case WM_NCHITTEST:
        return HTTRANSPARENT;
    case WM_TIMER:
        if (wParam == kHideTimer) hide();
        return 0;
    default:
        return DefWindowProcW(hwnd_, msg, wParam, lParam);
    }
}

}  // namespace morvaine::win
