// The committed pictures are what resources/car_pictures.h draws, in the format the program loads, and
// drawn to the engine-position graph's scale.
#include "../../resources/car_pictures.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace morvaine::pictures {
namespace {

std::vector<std::uint8_t> committedFile(const std::string& name) {
    std::ifstream in(std::string(MORVAINE_SOURCE_DIR) + "/resources/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

unsigned u16(const std::vector<std::uint8_t>& b, std::size_t at) { return b[at] | b[at + 1] << 8; }
std::uint32_t u32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return u16(b, at) | static_cast<std::uint32_t>(u16(b, at + 2)) << 16;
}

// The colour of the pixel that holds the point (x, y), in metres, of a 176 x 69 bottom-up 24-bit BMP.
Rgb pixelAt(const std::vector<std::uint8_t>& bmp, double x, double y) {
    const int col = static_cast<int>(std::floor(pixelX(x)));
    const int row = static_cast<int>(std::floor(pixelY(y)));
    const std::size_t at = u32(bmp, 10) + static_cast<std::size_t>(kHeight - 1 - row) * kWidth * 3 + col * 3;
    return {bmp[at + 2], bmp[at + 1], bmp[at]};
}

std::string describe(Rgb c) {
    return "(" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + ")";
}

TEST(Pictures, CommittedFilesAreWhatTheGeneratorDraws) {
    struct Case { std::string file; std::vector<std::uint8_t> drawn; };
    const std::vector<Case> cases = {
        {"car_xfg.bmp", carPictureBmp(kPictureXFG)},
        {"car_xr.bmp", carPictureBmp(kPictureXR)},
        {"morvaine.ico", programIconIco()},
    };
    for (const auto& c : cases) {
        const auto committed = committedFile(c.file);
        ASSERT_FALSE(c.drawn.empty()) << c.file;
        ASSERT_EQ(committed.size(), c.drawn.size()) << c.file << ": run draw_pictures and commit the result";
        for (std::size_t i = 0; i < committed.size(); ++i)
            ASSERT_EQ(committed[i], c.drawn[i]) << c.file << " differs at byte " << i
                                                << ": run draw_pictures and commit the result";
    }
}

TEST(Pictures, CarPicturesAre176By69TwentyFourBitBottomUp) {
    for (const std::string file : {"car_xfg.bmp", "car_xr.bmp"}) {
        const auto bmp = committedFile(file);
        ASSERT_GE(bmp.size(), 54u) << file;
        EXPECT_EQ(bmp[0], 'B') << file;
        EXPECT_EQ(bmp[1], 'M') << file;
        EXPECT_EQ(u32(bmp, 2), bmp.size()) << file;
        EXPECT_EQ(u32(bmp, 10), 54u) << file;
        EXPECT_EQ(u32(bmp, 14), 40u) << file;          // BITMAPINFOHEADER
        EXPECT_EQ(u32(bmp, 18), 176u) << file;
        EXPECT_EQ(u32(bmp, 22), 69u) << file;          // positive: bottom-up
        EXPECT_EQ(u16(bmp, 26), 1u) << file;
        EXPECT_EQ(u16(bmp, 28), 24u) << file;
        EXPECT_EQ(u32(bmp, 30), 0u) << file;           // BI_RGB
        EXPECT_EQ(bmp.size(), 54u + 176u * 3u * 69u) << file;
    }
}

TEST(Pictures, IconHoldsSixteenAndThirtyTwoPixelImagesWithAlpha) {
    const auto ico = committedFile("morvaine.ico");
    ASSERT_GE(ico.size(), 38u);
    EXPECT_EQ(u16(ico, 0), 0u);
    EXPECT_EQ(u16(ico, 2), 1u);  // icon
    ASSERT_EQ(u16(ico, 4), 2u);
    const unsigned sizes[] = {16, 32};
    for (std::size_t i = 0; i < 2; ++i) {
        const std::size_t entry = 6 + 16 * i;
        EXPECT_EQ(ico[entry], sizes[i]);
        EXPECT_EQ(ico[entry + 1], sizes[i]);
        EXPECT_EQ(u16(ico, entry + 6), 32u);
        const std::size_t image = u32(ico, entry + 12);
        ASSERT_LE(image + u32(ico, entry + 8), ico.size());
        EXPECT_EQ(u32(ico, image + 4), sizes[i]);
        EXPECT_EQ(u32(ico, image + 8), 2 * sizes[i]);  // colour and mask, as icons store them
        EXPECT_EQ(u16(ico, image + 14), 32u);
    }
}

// Points in metres: the wheels stand at x = -1.2 and +1.2 on y = 0 with a 0.3 m tyre, the ground at
// y = -0.3, the roofs below 1.1 m.
TEST(Pictures, CarsLieWhereTheGraphScaleSays) {
    struct Case { int bitmap; const char* what; double x, y; Rgb expected; };
    const Case cases[] = {
        {kPictureXFG, "top left corner", -1.99, 2.49, kBackground},
        {kPictureXFG, "top right corner", 1.99, 2.49, kBackground},
        {kPictureXFG, "above the roof", 0.0, 1.15, kBackground},
        {kPictureXFG, "front tyre", 1.2 + 0.245, 0.02, kTyre},
        {kPictureXFG, "rear tyre", -1.2 - 0.245, 0.02, kTyre},
        {kPictureXFG, "front rim", 1.2 + 0.10, 0.02, kRim},
        {kPictureXFG, "front hub", 1.2, 0.02, kHub},
        {kPictureXFG, "door", 0.0, 0.3, kXfgBody},
        {kPictureXFG, "ground", 0.0, -0.4, kGround},
        {kPictureXR, "top left corner", -1.99, 2.49, kBackground},
        {kPictureXR, "bottom right corner", 1.99, -0.49, kGround},
        {kPictureXR, "above the roof", -0.7, 1.05, kBackground},
        {kPictureXR, "front tyre", 1.2 + 0.245, 0.02, kTyre},
        {kPictureXR, "rear tyre", -1.2 - 0.245, -0.02, kTyre},
        {kPictureXR, "rear hub", -1.2, 0.02, kHub},
        {kPictureXR, "door", -0.4, 0.3, kXrBody},
        // The factory engine position sits in the bonnet just above the front axle.
        {kPictureXR, "engine", 1.1714288, 0.4580000043, kXrBody},
    };
    const auto xfg = committedFile("car_xfg.bmp");
    const auto xr = committedFile("car_xr.bmp");
    ASSERT_FALSE(xfg.empty());
    ASSERT_FALSE(xr.empty());
    for (const auto& c : cases) {
        const Rgb seen = pixelAt(c.bitmap == kPictureXFG ? xfg : xr, c.x, c.y);
        EXPECT_EQ(seen, c.expected) << c.bitmap << " " << c.what << ": " << describe(seen) << " instead of "
                                    << describe(c.expected);
    }
}

TEST(Pictures, XfgFactoryEnginePositionFallsOnTheFrontWheel) {
    // The spot lies on the rim's edge, where the wheel's greys blend; anything neutral and darker than
    // the background is wheel, never paint, glass or sky.
    const Rgb seen = pixelAt(committedFile("car_xfg.bmp"), 1.0684519, 0.1071428955);
    const int hi = std::max({seen.r, seen.g, seen.b}), lo = std::min({seen.r, seen.g, seen.b});
    EXPECT_LE(hi - lo, 16) << describe(seen);
    EXPECT_LT(hi, kBackground.r - 20) << describe(seen);
}

}  // namespace
}  // namespace morvaine::pictures
