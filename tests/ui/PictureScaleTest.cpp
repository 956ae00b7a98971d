// The layout's pictures follow its scale: untouched as designed, each pixel repeated at a whole
// factor, and only the pixels across an edge mixed at any other.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

#include "ui/PictureScale.h"

namespace {

pixels::Pixels Picture(int width, int height, std::vector<std::uint32_t> argb) {
    return {width, height, std::move(argb)};
}

std::uint32_t At(const pixels::Pixels& p, int x, int y) {
    return p.argb[static_cast<std::size_t>(y) * static_cast<std::size_t>(p.width) +
                  static_cast<std::size_t>(x)];
}

constexpr std::uint32_t kRed = 0xFFFF0000, kBlue = 0xFF0000FF, kBlack = 0xFF000000,
                        kWhite = 0xFFFFFFFF;

TEST(PictureScale, AsDesignedEveryPixelStays) {
    const pixels::Pixels source = Picture(2, 2, {kRed, 0x80123456, kBlue, 0x00000000});
    const pixels::Pixels scaled = ui::ScalePicture(source, ui::LayoutScale::ForTextHeight(13));
    EXPECT_EQ(scaled.width, 2);
    EXPECT_EQ(scaled.height, 2);
    EXPECT_EQ(scaled.argb, source.argb);
}

TEST(PictureScale, AWholeFactorRepeatsEveryPixel) {
    const pixels::Pixels source = Picture(3, 2, {kRed, kBlue, kWhite, kBlack, 0x80123456, kRed});
    for (const int textHeight : {26, 39}) {
        SCOPED_TRACE(textHeight);
        const int factor = textHeight / 13;
        const pixels::Pixels scaled =
            ui::ScalePicture(source, ui::LayoutScale::ForTextHeight(textHeight));
        ASSERT_EQ(scaled.width, 3 * factor);
        ASSERT_EQ(scaled.height, 2 * factor);
        for (int y = 0; y < scaled.height; ++y) {
            for (int x = 0; x < scaled.width; ++x) {
                EXPECT_EQ(At(scaled, x, y), At(source, x / factor, y / factor)) << x << "," << y;
            }
        }
    }
}

TEST(PictureScale, OtherFactorsSizeAsTheLayoutAndMixOnlyAcrossEdges) {
    // Black left, white right: a hard edge between columns 3 and 4.
    std::vector<std::uint32_t> argb;
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 8; ++x) argb.push_back(x < 4 ? kBlack : kWhite);
    }
    const pixels::Pixels source = Picture(8, 5, argb);
    for (const int textHeight : {10, 17, 20, 21, 23, 27}) {
        SCOPED_TRACE(textHeight);
        const auto scale = ui::LayoutScale::ForTextHeight(textHeight);
        const pixels::Pixels scaled = ui::ScalePicture(source, scale);
        ASSERT_EQ(scaled.width, scale(8));
        ASSERT_EQ(scaled.height, scale(5));
        // The edge lands at 4 * textHeight / 13: whole pixels left of it stay black, whole
        // pixels right of it white, the one it crosses is grey; nothing else.
        const double edge = 4.0 * textHeight / 13;
        for (int y = 0; y < scaled.height; ++y) {
            for (int x = 0; x < scaled.width; ++x) {
                const std::uint32_t pixel = At(scaled, x, y);
                EXPECT_EQ(pixel >> 24, 0xFFu);
                const std::uint32_t red = pixel >> 16 & 0xFF;
                EXPECT_EQ(red, pixel & 0xFF);  // grey: no colour from nowhere
                if (x + 1 <= edge) {
                    EXPECT_EQ(pixel, kBlack) << x;
                } else if (x >= edge) {
                    EXPECT_EQ(pixel, kWhite) << x;
                } else {
                    EXPECT_NEAR(red, 255 * (x + 1 - edge), 1.0) << x;  // its white part
                }
            }
        }
    }
}

TEST(PictureScale, TransparentPixelsLendNoColour) {
    // A transparent black beside an opaque red, shrunk into one pixel of which the red covers
    // 6 parts in 13: the mix stays red, that much opaque.
    const pixels::Pixels source = Picture(2, 1, {0x00000000, kRed});
    const pixels::Pixels scaled = ui::ScalePicture(source, ui::LayoutScale::ForTextHeight(7));
    ASSERT_EQ(scaled.width, 1);
    ASSERT_EQ(scaled.height, 1);
    EXPECT_EQ(At(scaled, 0, 0) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(At(scaled, 0, 0) >> 24, 118u);  // 255 * 6 / 13
}

}  // namespace
