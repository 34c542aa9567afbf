// The picture area behind the engine-position graph: a car picture stretched over the whole client
// area, with circles drawn on top in the area's own coordinate system (x from -2 at the left edge to +2
// at the right, y from +2.5 at the top down to -0.5 at the bottom). Clearing removes the circles and
// leaves the picture. It paints only in WM_PAINT, through a memory DC, so it never flickers.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

#include "app/win/window_base.h"

namespace morvaine::win {

inline constexpr wchar_t kPictureClass[] = L"MorvainePicture";

// The client area as pixels, row by row from the top, each 0x00RRGGBB.
struct PictureSnapshot {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;

    COLORREF at(int x, int y) const {
        const std::uint32_t p = pixels.at(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x));
        return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
    }
};

class PictureControl : public WindowBase<PictureControl> {
public:
    static constexpr double kLeft = -2.0;
    static constexpr double kRight = 2.0;
    static constexpr double kTop = 2.5;
    static constexpr double kBottom = -0.5;

    PictureControl() = default;

    static bool registerClass(HINSTANCE instance);
    // A child window with a thin sunken border; `rect` is its outer rectangle in the parent.
    HWND create(HWND parent, const RECT& rect, int id, HINSTANCE instance);

    // The picture behind the drawing; not owned, and nullptr for none.
    void setPicture(HBITMAP picture);
    HBITMAP picture() const { return picture_; }
    void clear();
    // A circle outline centred at (x, y); the radius is in units of the horizontal scale.
    void drawCircle(double x, double y, double radius, COLORREF colour);

    PictureSnapshot snapshot() const;

private:
    struct Circle {
        double x, y, radius;
        COLORREF colour;
    };

    friend class WindowBase<PictureControl>;
    LRESULT handle(UINT msg, WPARAM wParam, LPARAM lParam);
    void windowGone() {}
    void onPaint();
    void render(HDC dc, int width, int height) const;
    void invalidate() const;

    HBITMAP picture_ = nullptr;
    std::vector<Circle> circles_;
};

}  // namespace morvaine::win
