#include "app/win/window_frame.h"

namespace morvaine::win {
namespace {

using AdjustForDpi = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);

AdjustForDpi adjustForDpi() {
    static const AdjustForDpi found = [] {
        HMODULE user32 = GetModuleHandleW(L"user32.dll");
        FARPROC f = user32 ? GetProcAddress(user32, "AdjustWindowRectExForDpi") : nullptr;
        return reinterpret_cast<AdjustForDpi>(reinterpret_cast<void*>(f));
    }();
    return found;
}

}  // namespace

RECT windowRectForClient(const RECT& client, DWORD style, DWORD exStyle, UINT dpi) {
    RECT r = client;
    const AdjustForDpi forDpi = adjustForDpi();
    if (!(forDpi && forDpi(&r, style, FALSE, exStyle, dpi))) {
        r = client;
        AdjustWindowRectEx(&r, style, FALSE, exStyle);
    }
    return r;
}

}  // namespace morvaine::win
