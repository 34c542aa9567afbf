/*
 * Draws a stretched bitmap with circle outlines over it, both on screen and into a pixel array.
 * Setters only record state and invalidate; the drawing happens later in render(), which painting
 * and the snapshot share, so both give the same image for the same state. Circles are stored in
 * the area's own units and converted at each drawing, so they follow a change of size.
 */
#include "app/win/picture_control.h"

#include <cmath>

#include "app/win/gdi_handles.h"

namespace morvaine::win {

namespace {

// A circle this far outside the area cannot show; beyond it GDI's coordinates would overflow.
constexpr double kFarOutside = 1.0e5;

}  // namespace

bool PictureControl::registerClass(HINSTANCE instance) {
    return WindowBase::registerClass(instance, kPictureClass, CS_HREDRAW | CS_VREDRAW);
}

HWND PictureControl::create(HWND parent, const RECT& rect, int id, HINSTANCE instance) {
    createWindow(0, kPictureClass, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_BORDER, rect, parent,
                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance);
    return hwnd_;
}

LRESULT PictureControl::handle(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_ERASEBKGND: return 1;  // WM_PAINT covers every pixel
    case WM_PAINT: onPaint(); return 0;
    default: return DefWindowProcW(hwnd_, msg, wParam, lParam);
    }
}

void PictureControl::setPicture(HBITMAP picture) {
    // The comparison is by handle: a bitmap whose contents changed under the same handle causes no
    // repaint here.
    if (picture_ == picture) return;
    picture_ = picture;
    invalidate();
}

void PictureControl::clear() {
    circles_.clear();
    invalidate();
}

void PictureControl::drawCircle(double x, double y, double radius, COLORREF colour) {
    circles_.push_back({x, y, radius, colour});
    invalidate();
}

void PictureControl::invalidate() const {
    // No erase is asked for, since painting covers everything. Before the window exists the state
    // is simply kept for its first paint.
    if (hwnd_) InvalidateRect(hwnd_, nullptr, FALSE);
}

void PictureControl::onPaint() {
    PaintScope paint(hwnd_);
    RECT client;
    GetClientRect(hwnd_, &client);
    const int width = client.right;
    const int height = client.bottom;
    if (width <= 0 || height <= 0) return;

    MemoryDc memory(CreateCompatibleDC(paint.dc()));
    Bitmap canvas(CreateCompatibleBitmap(paint.dc(), width, height));
    // Without memory for the off-screen copy the image is drawn straight to the window, which may
    // flicker but still shows.
    if (!memory || !canvas) {
        render(paint.dc(), width, height);
        return;
    }
    SelectedObject onCanvas(memory.get(), canvas.get());
    render(memory.get(), width, height);
    BitBlt(paint.dc(), 0, 0, width, height, memory.get(), 0, 0, SRCCOPY);
}

void PictureControl::render(HDC dc, int width, int height) const {
    const RECT all{0, 0, width, height};
    // Fills first, so that every pixel is defined even with no picture or one that cannot be
    // drawn.
    FillRect(dc, &all, GetSysColorBrush(COLOR_BTNFACE));

    if (picture_) {
        BITMAP info{};
        if (GetObjectW(picture_, sizeof info, &info) && info.bmWidth > 0 && info.bmHeight > 0) {
            MemoryDc source(CreateCompatibleDC(dc));
            if (source) {
                SelectedObject selected(source.get(), picture_);
                SetStretchBltMode(dc, HALFTONE);
                // HALFTONE stretching changes the brush alignment, so the origin has to be set
                // again after choosing that mode.
                SetBrushOrgEx(dc, 0, 0, nullptr);
                StretchBlt(dc, 0, 0, width, height, source.get(), 0, 0, info.bmWidth, info.bmHeight, SRCCOPY);
            }
        }
    }

    // A client area of 400 by 300 gives 100 pixels per unit both ways, so the point (0, 1) lands
    // at (200, 150): y is counted down from kTop. In other proportions the scales differ, yet a
    // circle stays round because its radius uses xScale alone.
    const double xScale = width / (kRight - kLeft);
    const double yScale = height / (kTop - kBottom);
    SelectedObject hollow(dc, GetStockObject(NULL_BRUSH));
    for (const Circle& c : circles_) {
        const double cx = (c.x - kLeft) * xScale;
        const double cy = (kTop - c.y) * yScale;
        const double r = c.radius * xScale;
        // Must come before the range test, as comparisons with NaN are false and would let it
        // through to the integer conversion.
        if (!std::isfinite(cx) || !std::isfinite(cy) || !std::isfinite(r)) continue;
        if (std::fabs(cx) > kFarOutside || std::fabs(cy) > kFarOutside || r > kFarOutside) continue;
        Pen pen(CreatePen(PS_SOLID, 1, c.colour));
        SelectedObject withPen(dc, pen.get());
        // Ellipse leaves out the right and bottom edges of its rectangle, hence the + 1: centre
        // 200 and radius 50 give 150 to 251.
        Ellipse(dc, static_cast<int>(std::lround(cx - r)), static_cast<int>(std::lround(cy - r)),
                static_cast<int>(std::lround(cx + r)) + 1, static_cast<int>(std::lround(cy + r)) + 1);
    }
}

// Renders afresh instead of reading the screen, so a covered or hidden window gives its full
// image. With no window or an empty client area the result has zero size and no pixels.
PictureSnapshot PictureControl::snapshot() const {
    PictureSnapshot shot;
    if (!hwnd_) return shot;
    RECT client;
    GetClientRect(hwnd_, &client);
    if (client.right <= 0 || client.bottom <= 0) return shot;

    BITMAPINFO bmi{};
    bmi.bmiHeader.biSize = sizeof bmi.bmiHeader;
    bmi.bmiHeader.biWidth = client.right;
    bmi.bmiHeader.biHeight = -client.bottom;  // top-down rows
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    bmi.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    Bitmap dib(CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0));
    MemoryDc dc(CreateCompatibleDC(nullptr));
    if (!dib || !dc || !bits) return shot;
    {
        SelectedObject selected(dc.get(), dib.get());
        render(dc.get(), client.right, client.bottom);
        // GDI may batch its drawing; the bits are complete for direct reading only after a flush.
        GdiFlush();
    }
    shot.width = client.right;
    shot.height = client.bottom;
    const auto* first = static_cast<const std::uint32_t*>(bits);
    // Rows of 32-bit pixels need no padding, so the block is exactly width * height values. It is
    // copied because the bits belong to the bitmap, which goes at the end of this function.
    shot.pixels.assign(first, first + static_cast<std::size_t>(shot.width) * static_cast<std::size_t>(shot.height));
    // Clears the unused high byte, so that equal colours compare equal.
    for (auto& p : shot.pixels) p &= 0x00FFFFFF;
    return shot;
}

}  // namespace morvaine::win
