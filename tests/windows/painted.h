// A control's pixels as it paints them: a real WM_PAINT, then the picture copied from the control's own
// drawing surface.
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
inline Painted painted(HWND h) {
    RedrawWindow(h, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    Painted out;
    RECT r;
    GetClientRect(h, &r);
    out.width = r.right;
    out.height = r.bottom;
    HDC source = GetDC(h);
    MemoryDc memory(CreateCompatibleDC(source));
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = out.width;
    info.bmiHeader.biHeight = -out.height;  // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    Bitmap target(CreateDIBSection(source, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (target && bits) {
        SelectedObject selected(memory.get(), target.get());
        BitBlt(memory.get(), 0, 0, out.width, out.height, source, 0, 0, SRCCOPY);
        GdiFlush();
        const auto* p = static_cast<const std::uint32_t*>(bits);
        for (int i = 0; i < out.width * out.height; ++i)
            out.pixels.push_back(RGB((p[i] >> 16) & 0xFF, (p[i] >> 8) & 0xFF, p[i] & 0xFF));
    }
    ReleaseDC(h, source);
    return out;
}

}  // namespace morvaine::testing
