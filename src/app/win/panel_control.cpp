/*
 * Implements a container window that draws its own background and etched frame and passes its
 * children's messages upwards. Creation hands the window a pointer to a shared look, which the
 * window procedure fetches again for each message to fill and frame the panel. The caption is the
 * ordinary window text, read back at each paint, so changing that text is enough to change the
 * frame.
 */
#include "app/win/panel_control.h"

#include <string>

#include "app/win/gdi_handles.h"
#include "app/win/window_base.h"

namespace morvaine::win {

namespace {

std::wstring captionOf(HWND hwnd) {
    // One more than the length leaves room for the terminator, and the resize cuts to what was
    // really copied: for "Menu", a buffer of 5 and a result of 4. An empty caption gives an empty
    // string.
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(hwnd)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(hwnd, text.data(), static_cast<int>(text.size()))));
    return text;
}

void paintFrame(HWND hwnd, HDC dc, const PanelLook& look) {
    RECT frame;
    GetClientRect(hwnd, &frame);
    const std::wstring caption = captionOf(hwnd);
    if (caption.empty()) {
        DrawEdge(dc, &frame, EDGE_ETCHED, BF_RECT);
        return;
    }
    // A group: the frame runs through the middle of the caption, which sits on it near the left.
    SelectedObject font(dc, look.captionFont);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    // With a text height of 16 the frame's top edge moves down 8 pixels, while the caption is
    // still drawn from 0.
    frame.top += metrics.tmHeight / 2;
    DrawEdge(dc, &frame, EDGE_ETCHED, BF_RECT);

    const std::wstring padded = L" " + caption + L" ";
    SetBkColor(dc, look.colour);
    // The opaque background wipes out the frame line behind the caption, and the added spaces
    // leave a small gap on both sides.
    SetBkMode(dc, OPAQUE);
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    TextOutW(dc, metrics.tmAveCharWidth * 2, 0, padded.c_str(), static_cast<int>(padded.size()));
}

// The panels share one look, the main window's: it is each panel's object.
LRESULT CALLBACK panelProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    const PanelLook* look = objectOf<PanelLook>(hwnd, msg, lParam);
    switch (msg) {
    case WM_ERASEBKGND:
        if (look) {
            RECT r;
            GetClientRect(hwnd, &r);
            FillRect(reinterpret_cast<HDC>(wParam), &r, look->brush);
            return 1;
        }
        break;
    case WM_PAINT:
        if (look) {
            PaintScope paint(hwnd);
            paintFrame(hwnd, paint.dc(), *look);
            return 0;
        }
        break;
    case WM_SETTEXT: {
        // The caption is drawn in the client area, which a plain text change would not repaint.
        const LRESULT result = DefWindowProcW(hwnd, msg, wParam, lParam);
        InvalidateRect(hwnd, nullptr, TRUE);
        return result;
    }
    case WM_COMMAND:
    case WM_NOTIFY:
    case WM_DRAWITEM:
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
        // The root's answer is returned because the sender uses it, for instance the brush for a
        // colour message. A panel that is itself the root must not send to itself, which would
        // recurse without end.
        if (HWND top = GetAncestor(hwnd, GA_ROOT); top && top != hwnd) return SendMessageW(top, msg, wParam, lParam);
        break;
    default:
        break;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

}  // namespace

bool registerPanelClass(HINSTANCE instance) {
    // The frame follows the panel's size, so any resize has to redraw all of it.
    return registerWindowClass(instance, kPanelClass, panelProc, CS_HREDRAW | CS_VREDRAW);
}

HWND createPanel(HWND parent, const RECT& rect, const wchar_t* caption, bool visible, PanelLook& look,
                 HINSTANCE instance, int id) {
    const DWORD style = WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | (visible ? WS_VISIBLE : 0);
    // WS_EX_CONTROLPARENT lets Tab navigation in a dialog-style message loop reach the controls
    // inside. The address of look is kept with the window, so it must not be a temporary.
    HWND panel = CreateWindowExW(WS_EX_CONTROLPARENT, kPanelClass, L"", style, rect.left, rect.top,
                                 rect.right - rect.left, rect.bottom - rect.top, parent,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, &look);
    if (panel && caption && *caption) SetWindowTextW(panel, caption);
    return panel;
}

}  // namespace morvaine::win
