#pragma once
// The X11 tests' check of a whole capture surface against the picture it must hold.
#include <gtest/gtest.h>

#include <cstdint>

#include "tests/x11/Surface.h"

namespace x11 {

// Whether every pixel of the surface is what `expected` says, within what the format keeps.
inline void ExpectPixels(const Surface& surface, const Colour& expected) {
    const std::uint32_t kept = surface.image.bits_per_pixel == 16 ? 0xF8F8F8 : 0xFFFFFF;
    for (int y = 0; y < surface.image.height; ++y) {
        for (int x = 0; x < surface.image.width; ++x) {
            ASSERT_EQ(surface.Rgb(x, y), expected(x, y) & kept) << "at " << x << "," << y;
        }
    }
}

}  // namespace x11
