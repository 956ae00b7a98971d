// The layout follows the form font: the font follows the dpi, everything else the font's height.
#include <gtest/gtest.h>

#include "ui/LayoutScale.h"

namespace {

TEST(MulDiv, RoundsHalfAwayFromZeroLikeWindows) {
    const struct {
        int value, numerator, denominator, expected;
    } cases[] = {
        {11, 96, 96, 11},   {11, 144, 96, 17},  // 16.5 rounds up
        {11, 120, 96, 14},                      // 13.75
        {345, 20, 13, 531}, {160, 20, 13, 246},
        {-24, 20, 13, -37},  // -36.92: a left edge off the client area
        {-3, 1, 2, -2},      // half away from zero, below zero too
        {5, 1, 0, -1},       // no denominator: Windows says -1
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << "*" << c.numerator << "/" << c.denominator);
        EXPECT_EQ(ui::MulDiv(c.value, c.numerator, c.denominator), c.expected);
    }
}

TEST(LayoutScale, TheDesignTextHeightLeavesTheLayoutAlone) {
    for (const int height : {13, 0, -1}) {
        const auto scale = ui::LayoutScale::ForTextHeight(height);
        EXPECT_EQ(scale(base::Bounds{247, 9, 38, 33}), (base::Bounds{247, 9, 38, 33}));
    }
}

TEST(LayoutScale, AnotherTextHeightScalesPositionsAndSizesAlike) {
    const auto scale = ui::LayoutScale::ForTextHeight(20);  // 17 px Tahoma at 144 dpi
    EXPECT_EQ(scale(base::Bounds{247, 9, 38, 33}), (base::Bounds{380, 14, 58, 51}));
    EXPECT_EQ(scale(345), 531);
}

TEST(LayoutScale, FormFontFollowsTheDisplaysDpi) {
    EXPECT_EQ(ui::FormFontHeight(11, 96), 11);
    EXPECT_EQ(ui::FormFontHeight(11, 144), 17);
    EXPECT_EQ(ui::FormFontHeight(11, 192), 22);
}

}  // namespace
