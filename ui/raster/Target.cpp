/*
 * Draws solid boxes, one-pixel frames and pictures into a Target's memory. Boxes are cut to the
 * target before a row is touched, so the loops write only inside the surface, and each pixel
 * written gets kOpaque.
 */
#include "ui/raster/Target.h"

#include <algorithm>
#include <cstddef>

namespace raster {

void Fill(const Target& target, base::Bounds box, std::uint32_t rgb) {
    const base::Bounds part = base::Intersection(box, target.Bounds());
    if (part.Empty()) return;
    const std::uint32_t pixel = rgb | kOpaque;
    for (int y = part.top; y < part.top + part.height; ++y) {
        std::uint32_t* row = target.Row(y) + part.left;
        std::fill(row, row + part.width, pixel);
    }
}

void Frame(const Target& target, base::Bounds box, std::uint32_t rgb) {
    if (box.Empty()) return;
    // The last column and row inside the box: left 10 and width 5 give right 14.
    const int right = box.left + box.width - 1, bottom = box.top + box.height - 1;
    Fill(target, {box.left, box.top, box.width, 1}, rgb);
    Fill(target, {box.left, bottom, box.width, 1}, rgb);
    Fill(target, {box.left, box.top, 1, box.height}, rgb);
    Fill(target, {right, box.top, 1, box.height}, rgb);
}

void Copy(const Target& target, int left, int top, const std::uint32_t* picture, int width,
          int height, base::Bounds clip) {
    if (!picture) return;
    const base::Bounds part =
        base::Intersection(base::Intersection({left, top, width, height}, clip), target.Bounds());
    if (part.Empty()) return;
    for (int y = part.top; y < part.top + part.height; ++y) {
        // Steps by the picture's full width, not the cut one: with left -3 and part.left 0, each
        // row is read from its fourth pixel.
        const std::uint32_t* from =
            picture + static_cast<std::ptrdiff_t>(y - top) * width + (part.left - left);
        std::uint32_t* to = target.Row(y) + part.left;
        std::transform(from, from + part.width, to,
                       [](std::uint32_t pixel) { return pixel | kOpaque; });
    }
}

}  // namespace raster
