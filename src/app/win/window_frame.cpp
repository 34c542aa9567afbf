/*
 * Frame sizes and DPI come from two newer user32 functions looked up by name, with older calls as
 * the fallback. Each lookup runs once, and its result, null included, is kept in a function-local
 * static.
 */
#include "app/win/window_frame.h"

namespace morvaine::win {
namespace {

using AdjustForDpi = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);

AdjustForDpi adjustForDpi() {
    static const AdjustForDpi found = [] {
        HMODULE user32 = GetModuleHandleW(L"user32.dll");
        // Looked up rather than imported: a user32 without this function gives null here instead
        // of stopping the program from loading.
        FARPROC f = user32 ? GetProcAddress(user32, "AdjustWindowRectExForDpi") : nullptr;
        return reinterpret_cast<AdjustForDpi>(reinterpret_cast<void*>(f));
    }();
    return found;
}

using DpiForWindow = UINT(WINAPI*)(HWND);

DpiForWindow dpiForWindow() {
    static const DpiForWindow found = [] {
        HMODULE user32 = GetModuleHandleW(L"user32.dll");
        FARPROC f = user32 ? GetProcAddress(user32, "GetDpiForWindow") : nullptr;
        return reinterpret_cast<DpiForWindow>(reinterpret_cast<void*>(f));
    }();
    return found;
}

}  // namespace

UINT systemDpi() {
    int dpi = 0;
    if (HDC screen = GetDC(nullptr)) {
        dpi = GetDeviceCaps(screen, LOGPIXELSY);
        ReleaseDC(nullptr, screen);
    }
    return dpi > 0 ? static_cast<UINT>(dpi) : 96;
}

UINT dpiOfWindow(HWND window) {
    if (const DpiForWindow forWindow = dpiForWindow()) {
        // GetDpiForWindow returns 0 for an invalid handle, which falls through to the system DPI.
        if (const UINT dpi = forWindow(window); dpi > 0) return dpi;
    }
    return systemDpi();
}

RECT windowRectForClient(const RECT& client, DWORD style, DWORD exStyle, UINT dpi) {
    RECT r = client;
    const AdjustForDpi forDpi = adjustForDpi();
    if (!(forDpi && forDpi(&r, style, FALSE, exStyle, dpi))) {
        // Start again from the client area, so nothing a failed call left in r enters the result.
        r = client;
        AdjustWindowRectEx(&r, style, FALSE, exStyle);
    }
    return r;
}

}  // namespace morvaine::win
