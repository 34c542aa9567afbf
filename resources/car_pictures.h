// Draws the program's pictures: the two car side views behind the engine-position graph (bitmaps 101 and
// 102) and the program icon. The committed car_xfg.bmp, car_xr.bmp and morvaine.ico are this file's
// output (draw_pictures.cpp writes them; a test keeps them in step), so a change to a car is a change to
// the few shapes below, never a hand edit of a bitmap.
//
// The cars are drawn to the graph's own scale, one unit to the metre: x from -2.0 at the left edge to
// +2.0 at the right, y from +2.5 at the top down to -0.5 at the bottom, the wheel centres on y = 0 and the
// middle of the wheelbase on x = 0, the front to the right. On 176 x 69 pixels that is 44 pixels a metre
// across and 23 up, so the cars look flat; the window stretches them the same way, and an engine
// position typed in metres lands where it is in the car.
//
// Every pixel comes from comparisons, the four basic operations and square roots alone, all exactly
// rounded in IEEE arithmetic (no sine or cosine, whose last bit differs between C libraries), so the
// bytes come out the same from any conforming compiler.
#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

namespace morvaine::pictures {

inline constexpr int kPictureXFG = 101;  // the XF GTi hatchback
inline constexpr int kPictureXR = 102;   // the XR GT coupe

inline constexpr int kWidth = 176;
inline constexpr int kHeight = 69;
inline constexpr double kLeft = -2.0;
inline constexpr double kRight = 2.0;
inline constexpr double kTop = 2.5;
inline constexpr double kBottom = -0.5;
inline constexpr double kPixelsPerMetreX = kWidth / (kRight - kLeft);   // 44
inline constexpr double kPixelsPerMetreY = kHeight / (kTop - kBottom);  // 23

// Picture coordinates in pixels (0,0 the top left corner of the top left pixel) of a point in metres.
constexpr double pixelX(double x) { return (x - kLeft) * kPixelsPerMetreX; }
constexpr double pixelY(double y) { return (kTop - y) * kPixelsPerMetreY; }

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
    friend constexpr bool operator==(Rgb, Rgb) = default;
};

// The palette. Nothing in a car is red or magenta, so the graph's light-red engine marker and the
// magenta start-up circle stand out wherever they fall.
inline constexpr Rgb kBackground{232, 234, 236};
inline constexpr Rgb kGround{212, 215, 219};
inline constexpr Rgb kOutline{34, 38, 46};
inline constexpr Rgb kGlass{96, 134, 158};
inline constexpr Rgb kTyre{100, 103, 108};
inline constexpr Rgb kRim{198, 201, 206};
inline constexpr Rgb kHub{120, 124, 130};
inline constexpr Rgb kTrim{56, 60, 68};  // bumpers, sills, door seams, wheel wells
inline constexpr Rgb kHeadlight{250, 246, 214};
inline constexpr Rgb kTaillight{214, 118, 36};
inline constexpr Rgb kXfgBody{88, 136, 204};   // the hatchback: mid blue
inline constexpr Rgb kXrBody{238, 196, 70};    // the coupe: yellow

inline constexpr double kWheelRadius = 0.30;
inline constexpr double kRimRadius = 0.19;
inline constexpr double kHubRadius = 0.05;
inline constexpr double kFrontAxleX = 1.2;
inline constexpr double kRearAxleX = -1.2;
inline constexpr double kGroundY = -kWheelRadius;

// ---- Shapes, in metres ----

struct Point {
    double x = 0, y = 0;
};
struct Polygon {
    std::vector<Point> points;
};
struct Circle {
    Point centre;
    double radius = 0;
};
struct Shape {
    std::variant<Polygon, Circle> geometry;
    Rgb fill;
    std::optional<Rgb> outline;  // a dark edge about one pixel wide, drawn inside the shape
};

// What a car picture is made of, in metres. The body is one outline whose lower edge the wheel arches
// cut; everything else lies on top of it in this order: the dark wheel wells, the trim (bumpers, sill,
// door seam, handle), the windows, the lights and the wheels.
struct CarDrawing {
    Rgb paint;
    std::vector<Point> body;  // from the bottom of the nose over the roof to the bottom of the tail
    double sillY = 0;         // the body's underside between the wheels
    std::vector<std::vector<Point>> trim;
    std::vector<std::vector<Point>> windows;
    std::vector<Point> headlight;
    std::vector<Point> taillight;
};

inline constexpr double kArchRadius = 0.36;

// Points on the upper half of the unit circle, rear to front (180 down to 0 degrees, every 15).
inline constexpr std::array<Point, 13> kUnitHalfCircle{{
    {-1.0, 0.0},          {-0.9659258, 0.2588190}, {-0.8660254, 0.5},       {-0.7071068, 0.7071068},
    {-0.5, 0.8660254},    {-0.2588190, 0.9659258}, {0.0, 1.0},              {0.2588190, 0.9659258},
    {0.5, 0.8660254},     {0.7071068, 0.7071068},  {0.8660254, 0.5},        {0.9659258, 0.2588190},
    {1.0, 0.0},
}};

// The body's lower edge around a wheel, rear to front: up from the sill line, over the axle at
// (axleX, 0), down to the sill line again.
inline std::vector<Point> wheelArch(double axleX, double sillY) {
    std::vector<Point> points{{axleX - kArchRadius, sillY}};
    for (const Point& p : kUnitHalfCircle) points.push_back({axleX + kArchRadius * p.x, kArchRadius * p.y});
    points.push_back({axleX + kArchRadius, sillY});
    return points;
}

inline std::vector<Shape> carShapes(const CarDrawing& car) {
    std::vector<Shape> shapes;
    // The ground under the wheels, so the car stands on something.
    shapes.push_back({Polygon{{{kLeft - 1, kGroundY}, {kRight + 1, kGroundY}, {kRight + 1, kBottom - 1},
                               {kLeft - 1, kBottom - 1}}},
                      kGround, std::nullopt});

    std::vector<Point> body = car.body;
    for (double axleX : {kRearAxleX, kFrontAxleX}) {
        const auto arch = wheelArch(axleX, car.sillY);
        body.insert(body.end(), arch.begin(), arch.end());
    }
    shapes.push_back({Polygon{body}, car.paint, kOutline});
    for (double axleX : {kRearAxleX, kFrontAxleX})
        shapes.push_back({Polygon{wheelArch(axleX, car.sillY)}, kTrim, std::nullopt});

    for (const auto& part : car.trim) shapes.push_back({Polygon{part}, kTrim, std::nullopt});
    for (const auto& window : car.windows) shapes.push_back({Polygon{window}, kGlass, kOutline});
    shapes.push_back({Polygon{car.headlight}, kHeadlight, std::nullopt});
    shapes.push_back({Polygon{car.taillight}, kTaillight, std::nullopt});

    for (double axleX : {kRearAxleX, kFrontAxleX}) {
        shapes.push_back({Circle{{axleX, 0.0}, kWheelRadius}, kTyre, kOutline});
        shapes.push_back({Circle{{axleX, 0.0}, kRimRadius}, kRim, kOutline});
        shapes.push_back({Circle{{axleX, 0.0}, kHubRadius}, kHub, std::nullopt});
    }
    return shapes;
}

// XF GTi: a short, upright three-door hatchback, 3.6 m long and 1.35 m high, with a short bonnet and a
// steep tailgate straight behind the rear wheels.
inline CarDrawing xfgDrawing() {
    constexpr double sill = -0.12;  // 0.18 m above the ground
    return {
        kXfgBody,
        {
            {1.80, sill},  {1.86, 0.02},   {1.87, 0.22},   {1.80, 0.36},  {1.50, 0.44},  // nose, bonnet
            {0.86, 0.50},  {0.16, 1.02},   {-1.02, 1.05},  {-1.24, 0.99},               // screen, roof
            {-1.64, 0.58}, {-1.73, 0.30},  {-1.74, 0.04},  {-1.68, sill},               // tailgate, tail
        },
        sill,
        {
            {{1.87, 0.16}, {1.87, 0.02}, {1.80, sill}, {1.56, sill}, {1.56, 0.16}},          // front bumper
            {{-1.74, 0.14}, {-1.74, 0.04}, {-1.68, sill}, {-1.56, sill}, {-1.56, 0.14}},     // rear bumper
            {{-0.84, -0.02}, {0.84, -0.02}, {0.84, sill}, {-0.84, sill}},                    // sill
            {{-0.44, 0.54}, {-0.40, 0.54}, {-0.40, 0.02}, {-0.44, 0.02}},                    // door seam
            {{-0.30, 0.46}, {-0.12, 0.46}, {-0.12, 0.42}, {-0.30, 0.42}},                    // handle
        },
        {
            {{0.70, 0.58}, {0.12, 0.96}, {-0.36, 0.97}, {-0.36, 0.58}},                     // door
            {{-0.48, 0.58}, {-0.48, 0.97}, {-0.98, 0.98}, {-1.16, 0.93}, {-1.46, 0.60}},    // quarter light
        },
        {{1.79, 0.32}, {1.64, 0.35}, {1.64, 0.24}, {1.83, 0.24}},
        {{-1.72, 0.50}, {-1.66, 0.50}, {-1.66, 0.26}, {-1.73, 0.26}},
    };
}

// XR GT: a low fastback coupe, 3.95 m long and 1.25 m high, with a long bonnet over the engine, which
// sits just above the front axle.
inline CarDrawing xrDrawing() {
    constexpr double sill = -0.14;
    return {
        kXrBody,
        {
            {1.90, sill},  {1.96, 0.04},  {1.97, 0.20},  {1.92, 0.32},  {1.62, 0.50},   // nose
            {1.10, 0.58},  {0.22, 0.64},  {-0.42, 0.96}, {-0.98, 0.97},                 // bonnet, roof
            {-1.68, 0.72}, {-1.94, 0.69}, {-1.97, 0.50}, {-1.98, 0.04}, {-1.90, sill},  // fastback, tail
        },
        sill,
        {
            {{1.97, 0.14}, {1.96, 0.04}, {1.90, sill}, {1.56, sill}, {1.56, 0.14}},
            {{-1.98, 0.14}, {-1.98, 0.04}, {-1.90, sill}, {-1.56, sill}, {-1.56, 0.14}},
            {{-0.84, -0.04}, {0.84, -0.04}, {0.84, sill}, {-0.84, sill}},
            {{-0.94, 0.62}, {-0.90, 0.62}, {-0.90, 0.00}, {-0.94, 0.00}},
            {{-0.80, 0.54}, {-0.62, 0.54}, {-0.62, 0.50}, {-0.80, 0.50}},
        },
        {
            {{0.10, 0.67}, {-0.38, 0.91}, {-0.88, 0.92}, {-0.88, 0.67}},
            {{-0.98, 0.67}, {-0.98, 0.91}, {-1.50, 0.72}},
        },
        {{1.88, 0.30}, {1.70, 0.39}, {1.70, 0.25}, {1.92, 0.25}},
        {{-1.96, 0.56}, {-1.88, 0.56}, {-1.88, 0.36}, {-1.97, 0.36}},
    };
}

// ---- Rendering ----

// An image in memory, top row first, straight (not premultiplied) alpha.
struct Image {
    int width = 0, height = 0;
    std::vector<Rgb> pixels;
    std::vector<std::uint8_t> alpha;  // 255 = opaque
    Rgb at(int col, int row) const { return pixels[static_cast<std::size_t>(row) * width + col]; }
};

namespace detail {

struct Vec {
    double x = 0, y = 0;
};

inline double distanceToSegment(Vec p, Vec a, Vec b) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double lengthSquared = dx * dx + dy * dy;
    double t = lengthSquared > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / lengthSquared : 0;
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    const double ex = a.x + t * dx - p.x, ey = a.y + t * dy - p.y;
    return std::sqrt(ex * ex + ey * ey);
}

// A shape in pixel coordinates: polygons stay polygons, circles become ellipses (the scale differs
// across and up).
struct PixelShape {
    std::vector<Vec> polygon;
    Vec centre;
    double radiusX = 0, radiusY = 0;
    bool isPolygon = true;
    Rgb fill;
    std::optional<Rgb> outline;
    Vec boxMin, boxMax;  // the shape's bounding box, to skip the exact test for most samples

    // Distance in pixels inside the shape's edge, or nothing when p lies outside.
    std::optional<double> depth(Vec p) const {
        if (p.x < boxMin.x || p.x > boxMax.x || p.y < boxMin.y || p.y > boxMax.y) return std::nullopt;
        if (isPolygon) {
            bool inside = false;
            double nearest = 1e9;
            for (std::size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
                const Vec a = polygon[j], b = polygon[i];
                if ((a.y > p.y) != (b.y > p.y) && p.x < a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y))
                    inside = !inside;
                const double d = distanceToSegment(p, a, b);
                if (d < nearest) nearest = d;
            }
            if (!inside) return std::nullopt;
            return nearest;
        }
        const double u = (p.x - centre.x) / radiusX, v = (p.y - centre.y) / radiusY;
        const double k = std::sqrt(u * u + v * v);
        if (k > 1) return std::nullopt;
        if (k == 0) return radiusX < radiusY ? radiusX : radiusY;
        // (1 - k) over the gradient of k: the distance to the ellipse's edge, close to it.
        const double gx = u / (radiusX * k), gy = v / (radiusY * k);
        return (1 - k) / std::sqrt(gx * gx + gy * gy);
    }
};

inline PixelShape toPixels(const Shape& shape) {
    PixelShape out;
    out.fill = shape.fill;
    out.outline = shape.outline;
    if (const auto* polygon = std::get_if<Polygon>(&shape.geometry)) {
        for (const Point& p : polygon->points) out.polygon.push_back({pixelX(p.x), pixelY(p.y)});
        out.boxMin = out.boxMax = out.polygon.front();
        for (const Vec& v : out.polygon) {
            out.boxMin = {v.x < out.boxMin.x ? v.x : out.boxMin.x, v.y < out.boxMin.y ? v.y : out.boxMin.y};
            out.boxMax = {v.x > out.boxMax.x ? v.x : out.boxMax.x, v.y > out.boxMax.y ? v.y : out.boxMax.y};
        }
    } else {
        const auto& circle = std::get<Circle>(shape.geometry);
        out.isPolygon = false;
        out.centre = {pixelX(circle.centre.x), pixelY(circle.centre.y)};
        out.radiusX = circle.radius * kPixelsPerMetreX;
        out.radiusY = circle.radius * kPixelsPerMetreY;
        out.boxMin = {out.centre.x - out.radiusX, out.centre.y - out.radiusY};
        out.boxMax = {out.centre.x + out.radiusX, out.centre.y + out.radiusY};
    }
    return out;
}

inline constexpr double kOutlineWidth = 1.25;  // pixels: at least one full pixel on level edges
inline constexpr int kSamples = 4;             // per pixel and axis: smooth edges without blur

// Averages kSamples x kSamples samples of colourAt (a point in pixel coordinates -> a colour, or
// nothing where the image is transparent) per pixel.
template <class ColourAt>
Image supersample(int width, int height, ColourAt colourAt) {
    Image image{width, height, {}, {}};
    constexpr int all = kSamples * kSamples;
    for (int row = 0; row < height; ++row) {
        for (int col = 0; col < width; ++col) {
            int r = 0, g = 0, b = 0, covered = 0;
            for (int sy = 0; sy < kSamples; ++sy) {
                for (int sx = 0; sx < kSamples; ++sx) {
                    const std::optional<Rgb> colour =
                        colourAt(Vec{col + (sx + 0.5) / kSamples, row + (sy + 0.5) / kSamples});
                    if (!colour) continue;
                    r += colour->r;
                    g += colour->g;
                    b += colour->b;
                    ++covered;
                }
            }
            const auto average = [covered](int sum) {
                return static_cast<std::uint8_t>(covered ? (sum + covered / 2) / covered : 0);
            };
            image.pixels.push_back({average(r), average(g), average(b)});
            image.alpha.push_back(static_cast<std::uint8_t>((covered * 255 + all / 2) / all));
        }
    }
    return image;
}

inline void putU16(std::vector<std::uint8_t>& out, unsigned v) {
    out.push_back(static_cast<std::uint8_t>(v & 0xFF));
    out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}
inline void putU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    putU16(out, v & 0xFFFF);
    putU16(out, v >> 16);
}

// BITMAPINFOHEADER for a bottom-up, uncompressed (BI_RGB) bitmap.
inline void putInfoHeader(std::vector<std::uint8_t>& out, int width, int height, int bitCount,
                          std::uint32_t imageSize) {
    putU32(out, 40);
    putU32(out, static_cast<std::uint32_t>(width));
    putU32(out, static_cast<std::uint32_t>(height));
    putU16(out, 1);
    putU16(out, static_cast<unsigned>(bitCount));
    putU32(out, 0);  // BI_RGB
    putU32(out, imageSize);
    putU32(out, 2835);  // 72 dpi, as pixels per metre
    putU32(out, 2835);
    putU32(out, 0);
    putU32(out, 0);
}

}  // namespace detail

inline Image renderShapes(const std::vector<Shape>& shapes, int width, int height,
                          std::optional<Rgb> background) {
    std::vector<detail::PixelShape> pixelShapes;
    for (const Shape& shape : shapes) pixelShapes.push_back(detail::toPixels(shape));
    // Later shapes lie over earlier ones.
    return detail::supersample(width, height, [&](detail::Vec p) {
        std::optional<Rgb> colour = background;
        for (const detail::PixelShape& shape : pixelShapes) {
            const auto depth = shape.depth(p);
            if (!depth) continue;
            colour = shape.outline && *depth < detail::kOutlineWidth ? *shape.outline : shape.fill;
        }
        return colour;
    });
}

// The car picture for bitmap 101 or 102; an empty image for any other id.
inline Image renderCar(int bitmapId) {
    if (bitmapId == kPictureXFG) return renderShapes(carShapes(xfgDrawing()), kWidth, kHeight, kBackground);
    if (bitmapId == kPictureXR) return renderShapes(carShapes(xrDrawing()), kWidth, kHeight, kBackground);
    return {};
}

// A 24-bit BMP file (bottom-up, BI_RGB) of an image, alpha ignored.
inline std::vector<std::uint8_t> bmpFile(const Image& image) {
    const int stride = (image.width * 3 + 3) / 4 * 4;
    const auto imageSize = static_cast<std::uint32_t>(stride * image.height);
    std::vector<std::uint8_t> out;
    out.push_back('B');
    out.push_back('M');
    detail::putU32(out, 14 + 40 + imageSize);
    detail::putU32(out, 0);
    detail::putU32(out, 14 + 40);
    detail::putInfoHeader(out, image.width, image.height, 24, imageSize);
    for (int row = image.height - 1; row >= 0; --row) {
        for (int col = 0; col < image.width; ++col) {
            const Rgb c = image.at(col, row);
            out.push_back(c.b);
            out.push_back(c.g);
            out.push_back(c.r);
        }
        for (int pad = image.width * 3; pad < stride; ++pad) out.push_back(0);
    }
    return out;
}

// The BMP file bytes of bitmap 101 or 102; empty for any other id.
inline std::vector<std::uint8_t> carPictureBmp(int bitmapId) {
    const Image image = renderCar(bitmapId);
    if (image.width == 0) return {};
    return bmpFile(image);
}

// ---- The program icon: a rev gauge, its scale green into red, the needle high ----

inline constexpr Rgb kIconRing{52, 58, 68};
inline constexpr Rgb kIconFace{238, 240, 242};
inline constexpr Rgb kIconGreen{46, 170, 70};
inline constexpr Rgb kIconRed{214, 36, 36};
inline constexpr Rgb kIconNeedle{30, 34, 40};

// The icon on a square of side 1, y upward, (x, y) measured from its centre; nothing outside the dial.
inline std::optional<Rgb> iconColourAt(double x, double y) {
    const double r = std::sqrt(x * x + y * y);
    if (r > 0.48) return std::nullopt;
    if (r > 0.40) return kIconRing;
    // The needle, from the hub towards 1 o'clock (direction (0.6, 0.8)).
    const double along = x * 0.6 + y * 0.8, across = x * 0.8 - y * 0.6;
    if (along > -0.04 && along < 0.38 && across > -0.06 && across < 0.06) return kIconNeedle;
    if (r < 0.1) return kIconNeedle;
    // The scale runs clockwise from 7:30 over the top to 4:30; its bottom gap is below both diagonals.
    const bool inGap = y < 0 && -y > (x < 0 ? -x : x);
    if (r > 0.26 && !inGap) {
        // Red from 20 degrees above the right horizontal down to the end of the scale.
        const bool red = x > 0 && (0.9396926 * y - 0.3420201 * x) < 0;
        return red ? kIconRed : kIconGreen;
    }
    return kIconFace;
}

inline Image renderIcon(int size) {
    return detail::supersample(size, size, [size](detail::Vec p) {
        return iconColourAt(p.x / size - 0.5, 0.5 - p.y / size);
    });
}

inline constexpr std::array<int, 2> kIconSizes{16, 32};

// An .ico file with the icon at 16 x 16 and 32 x 32, 32-bit colour with alpha.
inline std::vector<std::uint8_t> programIconIco() {
    std::vector<std::vector<std::uint8_t>> entries;
    for (int size : kIconSizes) {
        const Image image = renderIcon(size);
        const int maskStride = (size + 31) / 32 * 4;  // the AND mask, unused under the alpha channel
        const auto xorSize = static_cast<std::uint32_t>(size * size * 4);
        std::vector<std::uint8_t> entry;
        detail::putInfoHeader(entry, size, size * 2, 32, xorSize + maskStride * size);
        for (int row = size - 1; row >= 0; --row) {
            for (int col = 0; col < size; ++col) {
                const Rgb c = image.at(col, row);
                entry.push_back(c.b);
                entry.push_back(c.g);
                entry.push_back(c.r);
                entry.push_back(image.alpha[static_cast<std::size_t>(row) * size + col]);
            }
        }
        entry.insert(entry.end(), static_cast<std::size_t>(maskStride * size), 0);
        entries.push_back(std::move(entry));
    }

    std::vector<std::uint8_t> out;
    detail::putU16(out, 0);
    detail::putU16(out, 1);  // an icon, not a cursor
    detail::putU16(out, static_cast<unsigned>(entries.size()));
    auto offset = static_cast<std::uint32_t>(6 + 16 * entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        out.push_back(static_cast<std::uint8_t>(kIconSizes[i]));
        out.push_back(static_cast<std::uint8_t>(kIconSizes[i]));
        out.push_back(0);  // no palette
        out.push_back(0);
        detail::putU16(out, 1);   // planes
        detail::putU16(out, 32);  // bits per pixel
        detail::putU32(out, static_cast<std::uint32_t>(entries[i].size()));
        detail::putU32(out, offset);
        offset += static_cast<std::uint32_t>(entries[i].size());
    }
    for (const auto& entry : entries) out.insert(out.end(), entry.begin(), entry.end());
    return out;
}

}  // namespace morvaine::pictures
