#pragma once
// The one nearest-pixel stretch of the capture: a box of a picture onto a box of the surface,
// clipped to the surface, whatever the picture's pixels are.
#include <functional>
#include <span>

#include "base/Geometry.h"
#include "ui/pixels/SurfaceView.h"

namespace pixels {

// A position on one side of a stretch taken to the other: value × to / from, rounded down.
inline int Scale(int value, int to, int from) noexcept {
    return static_cast<int>(static_cast<long long>(value) * to / from);
}

// One row of a stretch, for the picture's own code to write in the surface's format.
struct StretchRow {
    std::byte* to = nullptr;       // the row's first pixel to write
    int from = 0;                  // the picture's row it shows
    std::span<const int> columns;  // the picture's column each pixel shows, left to right
    bool run = false;              // columns one after the other: the picture's width is kept
};

// The picture's `from` box onto the surface's `destination` box, clipped to the surface, each
// pixel showing the picture's pixel nearest its place: `write` writes each row of it. Nothing
// is written where either box is empty.
void Stretch(base::Bounds from, const SurfaceView& target, base::Bounds destination,
             const std::function<void(const StretchRow&)>& write);

}  // namespace pixels
