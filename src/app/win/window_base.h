// Every window class of the program is an object behind its window handle. The class is registered once
// per program; the object's address comes with CreateWindowExW as the creation parameter, is kept with the
// window from WM_NCCREATE on and forgotten at WM_NCDESTROY, after which the object hears nothing more of it.
//
// A window class derives from WindowBase<Self> (or TopLevelWindow<Self>), befriends its base, and gives
//     LRESULT handle(UINT msg, WPARAM wParam, LPARAM lParam);   every message of its window
//     void windowGone();                                         the window is destroyed: drop its handles
// TopLevelWindow<Self> adds what every top-level window of the program does alike: the focus returns to
// the control that had it when the window is activated again, and a move to a monitor of another scale is
// answered from the window's own layout. The frame does not grow in step with the client area, so a
// window's size at another DPI is no linear scale of its size now: the system asks for it first
// (WM_GETDPISCALEDSIZE, Windows 10 1703 and later) and suggests a rectangle of that size with
// WM_DPICHANGED, which is then taken as it is (had the window taken another size than it answered, one at
// the edge between two monitors could land mostly on the other and flip back and forth). Where the system
// does not ask (older Windows, Wine), the window keeps the suggested place and takes its layout's size.
// Self then also gives
//     RECT outerRectAt(int dpi, int left, int top) const;   its outer rectangle at that DPI
//     void takeDpi(int dpi);   fonts made for the new DPI (dpi_ holds it already), controls placed at it
// Child controls are laid out by the window that owns them.
#pragma once

#include <windows.h>

namespace morvaine::win {

// WM_GETDPISCALEDSIZE (Windows 10 1703): the system asks a window that moves to a monitor of another scale
// which outer size it will take there. The headers define it only for newer targets than this program's.
inline constexpr UINT kWmGetDpiScaledSize = 0x02E4;

// Registers a window class of this program once: true when it is registered afterwards.
bool registerWindowClass(HINSTANCE instance, const wchar_t* name, WNDPROC proc, UINT style = 0, HICON icon = nullptr,
                         HBRUSH background = nullptr);

// The object a window was created with (its creation parameter), from WM_NCCREATE to WM_NCDESTROY
// included; nullptr before and after.
template <class T>
T* objectOf(HWND hwnd, UINT msg, LPARAM lParam) {
    if (msg == WM_NCCREATE) {
        auto* object = static_cast<T*>(reinterpret_cast<const CREATESTRUCTW*>(lParam)->lpCreateParams);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(object));
        return object;
    }
    auto* object = reinterpret_cast<T*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (msg == WM_NCDESTROY) SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    return object;
}

template <class Self>
class WindowBase {
public:
    WindowBase(const WindowBase&) = delete;
    WindowBase& operator=(const WindowBase&) = delete;

    HWND hwnd() const { return hwnd_; }

protected:
    WindowBase() = default;
    ~WindowBase() = default;

    static bool registerClass(HINSTANCE instance, const wchar_t* name, UINT style = 0, HICON icon = nullptr,
                              HBRUSH background = nullptr) {
        return registerWindowClass(instance, name, &WindowBase::windowProc, style, icon, background);
    }
    // The window, with this object behind it: hwnd_ holds it from its first message on.
    HWND createWindow(DWORD exStyle, const wchar_t* className, const wchar_t* title, DWORD style, const RECT& outer,
                      HWND parent, HMENU menu, HINSTANCE instance) {
        return CreateWindowExW(exStyle, className, title, style, outer.left, outer.top, outer.right - outer.left,
                               outer.bottom - outer.top, parent, menu, instance, static_cast<Self*>(this));
    }

    // What a window class answers alike for all its kind before its own handle() sees a message.
    bool handleCommon(UINT, WPARAM, LPARAM, LRESULT&) { return false; }
    void commonGone() {}

    HWND hwnd_ = nullptr;

private:
    static LRESULT CALLBACK windowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
        Self* self = objectOf<Self>(hwnd, msg, lParam);
        if (!self) return DefWindowProcW(hwnd, msg, wParam, lParam);
        WindowBase& base = *self;
        if (msg == WM_NCCREATE) base.hwnd_ = hwnd;
        if (msg == WM_NCDESTROY) {
            self->windowGone();
            self->commonGone();
            base.hwnd_ = nullptr;
            return DefWindowProcW(hwnd, msg, wParam, lParam);
        }
        LRESULT result = 0;
        if (self->handleCommon(msg, wParam, lParam, result)) return result;
        return self->handle(msg, wParam, lParam);
    }
};

template <class Self>
class TopLevelWindow : public WindowBase<Self> {
protected:
    TopLevelWindow() = default;
    ~TopLevelWindow() = default;

    bool handleCommon(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
        switch (msg) {
        case WM_ACTIVATE:
            if (LOWORD(wParam) == WA_INACTIVE) {
                focusBeforeDeactivation_ = GetFocus();
                return false;
            }
            if (focusBeforeDeactivation_ && IsChild(this->hwnd_, focusBeforeDeactivation_)) {
                SetFocus(focusBeforeDeactivation_);
                result = 0;
                return true;
            }
            return false;
        case kWmGetDpiScaledSize: {
            const int dpi = static_cast<int>(wParam);
            result = FALSE;
            if (dpi <= 0) return true;
            const RECT outer = self().outerRectAt(dpi, 0, 0);
            auto* size = reinterpret_cast<SIZE*>(lParam);
            size->cx = outer.right - outer.left;
            size->cy = outer.bottom - outer.top;
            scaledSizeDpi_ = dpi;
            result = TRUE;
            return true;
        }
        case WM_DPICHANGED:
            onDpiChanged(HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
            result = 0;
            return true;
        default:
            return false;
        }
    }
    void commonGone() {
        focusBeforeDeactivation_ = nullptr;
        scaledSizeDpi_ = 0;
    }

    int dpi_ = 96;

private:
    friend class WindowBase<Self>;
    Self& self() { return static_cast<Self&>(*this); }

    // The fonts and controls first, made for the new DPI; then the window's new place and size.
    void onDpiChanged(int dpi, const RECT& suggested) {
        if (dpi <= 0 || !this->hwnd_) return;
        dpi_ = dpi;
        self().takeDpi(dpi);
        const RECT outer = scaledSizeDpi_ == dpi ? suggested : self().outerRectAt(dpi, suggested.left, suggested.top);
        scaledSizeDpi_ = 0;
        SetWindowPos(this->hwnd_, nullptr, outer.left, outer.top, outer.right - outer.left, outer.bottom - outer.top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        RedrawWindow(this->hwnd_, nullptr, nullptr, RDW_ERASE | RDW_INVALIDATE | RDW_ALLCHILDREN);
    }

    HWND focusBeforeDeactivation_ = nullptr;
    int scaledSizeDpi_ = 0;  // the DPI whose outer size the system asked for last
};

}  // namespace morvaine::win
