/*
 * Checks how tray icons are prepared: putting ARGB pixels into byte order, blending them over a
 * background, premultiplying them, and fitting a set of pictures to a window's size. Inputs are
 * tiny pictures built in place, mostly of one colour, so the expected pixels can be worked out by
 * hand. No display is used.
 */
#include "ui/pixels/TrayPixels.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using pixels::Pixels;

Pixels Filled(int width, int height, std::uint32_t argb) {
    return {width, height,
            std::vector<std::uint32_t>(
                static_cast<std::size_t>(width) * static_cast<std::size_t>(height), argb)};
}

std::uint32_t At(const Pixels& picture, int x, int y) {
    return picture.argb[static_cast<std::size_t>(y) * static_cast<std::size_t>(picture.width) +
                        static_cast<std::size_t>(x)];
}

TEST(TrayPixels, StatusNotifierBytesAreAlphaRedGreenBlueInThatOrder) {
    const Pixels picture{2, 1, {0x80112233, 0xFF00FF01}};
    EXPECT_EQ(pixels::NetworkOrderArgb(picture),
              (std::vector<std::uint8_t>{0x80, 0x11, 0x22, 0x33, 0xFF, 0x00, 0xFF, 0x01}));
}

// `argb` is 0xAARRGGBB with plain colours; `background` and `over` are 0xRRGGBB.
struct BlendCase {
    std::uint32_t argb;
    std::uint32_t background;
    std::uint32_t over;
    std::uint32_t premultiplied;
};

TEST(TrayPixels, AlphaLaysTheIconOverTheBackgroundAndPremultiplies) {
    // In the half case, alpha 0x80 is 128 of 255: red keeps 128 (0x80) and the blue background 127
    // (0x7F).
    const BlendCase cases[] = {
        {0xFFE02020, 0x00FF00, 0xE02020, 0xFFE02020},  // opaque: the icon alone
        {0x00E02020, 0x00FF00, 0x00FF00, 0x00000000},  // transparent: the background alone
        {0x80FF0000, 0x0000FF, 0x80007F, 0x80800000},  // half: half of each
        {0x40FFFFFF, 0x000000, 0x404040, 0x40404040},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(pixels::Over(c.argb, c.background), c.over) << std::hex << c.argb;
        EXPECT_EQ(pixels::Premultiplied(c.argb), c.premultiplied) << std::hex << c.argb;
    }
}

TEST(TrayPixels, TheSmallestSizeLargeEnoughIsScaledElseTheLargest) {
    const std::vector<Pixels> sizes = {Filled(16, 16, 0xFF0000FF), Filled(32, 32, 0xFF00FF00)};
    struct Case {
        int size;
        std::uint32_t colour;
    };
    // 12 shrinks the 16-pixel picture, 22 shrinks the 32-pixel one, and 48 has to enlarge the
    // 32-pixel one. The colour tells which source was taken.
    for (const Case c :
         {Case{16, 0xFF0000FF}, Case{12, 0xFF0000FF}, Case{22, 0xFF00FF00}, Case{48, 0xFF00FF00}}) {
        const Pixels fitted = pixels::FitIcon(sizes, c.size, c.size);
        ASSERT_EQ(fitted.argb.size(), static_cast<std::size_t>(c.size * c.size));
        for (const std::uint32_t pixel : fitted.argb) ASSERT_EQ(pixel, c.colour) << c.size;
    }
}

TEST(TrayPixels, AnIconKeepsItsProportionsCentredInATallerWindow) {
    const Pixels fitted = pixels::FitIcon({Filled(4, 4, 0xFFFF0000)}, 4, 8);
    for (int y = 0; y < 8; ++y) {
        // The 4 by 4 icon leaves four spare rows, two above and two below, so it covers rows 2 to
        // 5.
        const std::uint32_t expected = y >= 2 && y < 6 ? 0xFFFF0000 : 0;
        for (int x = 0; x < 4; ++x) EXPECT_EQ(At(fitted, x, y), expected) << x << "," << y;
    }
}

TEST(TrayPixels, ShrinkingAveragesAlphaAndTransparentPixelsLendNoColour) {
    // One opaque red pixel among three transparent black ones: a quarter-opaque red.
    const Pixels picture{2, 2, {0xFFFF0000, 0x00000000, 0x00000000, 0x00000000}};
    // Alpha averages to 255 / 4, rounded to 0x40. Red stays 0xFF because colours are weighted by
    // alpha; a plain average would darken it to 0x40.
    EXPECT_EQ(At(pixels::FitIcon({picture}, 1, 1), 0, 0), 0x40FF0000u);
}

TEST(TrayPixels, NoPictureGivesATransparentIcon) {
    // An empty list still gives the requested 3 by 2 pixels, each zero.
    const Pixels fitted = pixels::FitIcon({}, 3, 2);
    EXPECT_EQ(fitted.argb, std::vector<std::uint32_t>(6, 0));
}

}  // namespace
