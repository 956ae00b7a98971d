/*
 * Finds which picture row and columns each visible surface row shows, and leaves writing the
 * pixels to the caller's function, called once per row from the top. The column list is shared by
 * those calls.
 */
#include "ui/pixels/Stretch.h"

#include <vector>

namespace pixels {

void Stretch(base::Bounds from, const SurfaceView& target, base::Bounds destination,
             const std::function<void(const StretchRow&)>& write) {
    if (from.Empty() || destination.Empty()) return;
    const base::Bounds inside =
        base::Intersection(destination, {0, 0, target.width, target.height});
    if (inside.Empty()) return;
    // The picture's column under each surface column, worked out once for every row.
    std::vector<int> columns;
    columns.reserve(static_cast<std::size_t>(inside.width));
    for (int x = inside.left; x < inside.left + inside.width; ++x) {
        // Measured from the unclipped destination, so clipping cuts the picture instead of
        // squeezing it. Two columns stretched onto four give 0, 0, 1, 1.
        columns.push_back(from.left + Scale(x - destination.left, from.width, destination.width));
    }
    const auto first = static_cast<std::ptrdiff_t>(inside.left) * target.BytesPerPixel();
    for (int y = inside.top; y < inside.top + inside.height; ++y) {
        write({target.Row(y) + first,
               from.top + Scale(y - destination.top, from.height, destination.height), columns,
               from.width == destination.width});
    }
}

}  // namespace pixels
