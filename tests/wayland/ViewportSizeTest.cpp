// A window's side through a viewport: whole units whose length at the scale is whole pixels.
#include <gtest/gtest.h>

#include "ui/wayland/ViewportSize.h"

namespace wayland {
namespace {

struct SideCase {
    int pixels;
    double scale;
    int units;
    int bufferPixels;
};

TEST(ViewportSide, IsWholeUnitsOfWholePixelsAtTheScaleNeverShorterThanTheWindow) {
    const SideCase cases[] = {
        {345, 1.0, 345, 345},
        {690, 2.0, 345, 690},
        {722, 2.0, 361, 722},
        {569, 1.5, 380, 570},  // 379.33 units would be resampled
        {258, 1.5, 172, 258},
        {431, 1.25, 348, 435},  // units a multiple of 4
        {432, 1.25, 348, 435},
        {1, 1.75, 4, 7},
        // No whole units within reach at a scale no compositor tells: the fewest, unscaled.
        {500, 1.41421356, 354, 500},
    };
    for (const SideCase& c : cases) {
        const ViewportSide side = SideAtScale(c.pixels, c.scale);
        EXPECT_GE(side.pixels, c.pixels) << c.pixels << " at " << c.scale;
        EXPECT_EQ(side.units, c.units) << c.pixels << " at " << c.scale;
        EXPECT_EQ(side.pixels, c.bufferPixels) << c.pixels << " at " << c.scale;
    }
}

}  // namespace
}  // namespace wayland
