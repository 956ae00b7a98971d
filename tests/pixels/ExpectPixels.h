#pragma once
// The tests' check of a whole capture surface against the picture it must hold.
#include <gtest/gtest.h>

#include <cstdint>

#include "tests/pixels/Surface.h"

namespace pixels {

// Whether every pixel of the surface is what `expected` says, within what the format keeps.
inline void ExpectPixels(const Surface& surface, const Colour& expected) {
    const std::uint32_t kept = surface.view.format.bitsPerPixel == 16 ? 0xF8F8F8 : 0xFFFFFF;
    for (int y = 0; y < surface.view.height; ++y) {
        for (int x = 0; x < surface.view.width; ++x) {
            ASSERT_EQ(surface.Rgb(x, y), expected(x, y) & kept) << "at " << x << "," << y;
        }
    }
}

}  // namespace pixels
