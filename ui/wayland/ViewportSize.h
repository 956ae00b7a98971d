#pragma once
// A side of a window shown through a viewport: its length in the surface's units and in the
// buffer's pixels, one the other times the scale exactly, so that the compositor shows each of
// the buffer's pixels as one of the output's instead of resampling it (569 pixels at 1.5 would be
// 379.33 units). The buffer may be a few pixels longer than the window's side; they are the
// client area's too.
#include <cmath>

namespace wayland {

struct ViewportSide {
    int units = 0;
    int pixels = 0;
};

inline ViewportSide SideAtScale(int pixels, double scale) noexcept {
    const int fewest = static_cast<int>(std::ceil(pixels / scale - 1e-9));
    // A scale of n/120 (as compositors tell it) fits whole within 120 units.
    for (int units = fewest; units < fewest + 120; ++units) {
        const double exact = units * scale;
        const long rounded = std::lround(exact);
        if (std::abs(exact - static_cast<double>(rounded)) < 1e-6) {
            return {units, static_cast<int>(rounded)};
        }
    }
    return {fewest, pixels};
}

}  // namespace wayland
