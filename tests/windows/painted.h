// A control's pixels as the program left them on the screen. Nothing is drawn anew for the reading: the
// program's own message loop paints what the program invalidated (and only that), then the pixels are
// copied from the screen. A control the program forgot to repaint shows what it showed before, as the
// user would see it. The control's window is kept above every other window, so that what is read is the
// control and not a window over it; a test shows its window before the first reading.
#pragma once

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <vector>

#include "app/win/gdi_handles.h"

namespace morvaine::testing {

using win::Bitmap;
using win::MemoryDc;
using win::SelectedObject;

struct Painted {
    int width = 0;
    int height = 0;
    std::vector<COLORREF> pixels;
    COLORREF at(int x, int y) const { return pixels.at(static_cast<std::size_t>(y * width + x)); }
    int count(COLORREF colour) const { return static_cast<int>(std::count(pixels.begin(), pixels.end(), colour)); }
    // The colour that covers the most of it.
    COLORREF mostly() const {
        std::map<COLORREF, int> counts;
        for (COLORREF p : pixels) ++counts[p];
        return std::max_element(counts.begin(), counts.end(),
                                [](const auto& a, const auto& b) { return a.second < b.second; })->first;
    }
};

// The paints the program has coming, as its message loop would deliver them, and nothing else: no input
// and no posted message is taken out of the test's hands. Windows (and Wine) put what was painted on the
// screen once the loop finds its queue empty.
inline void letProgramPaint() {
    for (int round = 0; round < 3; ++round) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE)) DispatchMessageW(&msg);
        GdiFlush();
    }
}

inline Painted painted(HWND h) {
    HWND top = GetAncestor(h, GA_ROOT);
    if (top && !(GetWindowLongPtrW(top, GWL_EXSTYLE) & WS_EX_TOPMOST))
        SetWindowPos(top, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    letProgramPaint();

    Painted out;
    RECT r;
    GetClientRect(h, &r);
    MapWindowPoints(h, HWND_DESKTOP, reinterpret_cast<POINT*>(&r), 2);
    out.width = r.right - r.left;
    out.height = r.bottom - r.top;
    HDC screen = GetDC(nullptr);
    MemoryDc memory(CreateCompatibleDC(screen));
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = out.width;
    info.bmiHeader.biHeight = -out.height;  // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    Bitmap target(CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (target && bits) {
        SelectedObject selected(memory.get(), target.get());
        BitBlt(memory.get(), 0, 0, out.width, out.height, screen, r.left, r.top, SRCCOPY);
        GdiFlush();
        const auto* p = static_cast<const std::uint32_t*>(bits);
        for (int i = 0; i < out.width * out.height; ++i)
            out.pixels.push_back(RGB((p[i] >> 16) & 0xFF, (p[i] >> 8) & 0xFF, p[i] & 0xFF));
    }
    ReleaseDC(nullptr, screen);
    return out;
}

}  // namespace morvaine::testing
