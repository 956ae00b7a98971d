#pragma once
// Drawing into plain memory: the surfaces a Wayland window hands the compositor, where no server
// draws for the program. Boxes, pictures and text land where the X11 build's server puts them.
#include <cstddef>
#include <cstdint>

#include "base/Geometry.h"

namespace raster {

// A 32-bit surface in memory, rows top first: each pixel one native-endian word 0x00RRGGBB
// (Wayland's XRGB8888). Every pixel drawn gets 0xFF as its top byte, so that the same memory
// serves as ARGB8888.
struct Target {
    std::uint32_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0;  // in pixels

    base::Bounds Bounds() const noexcept { return {0, 0, width, height}; }
    std::uint32_t* Row(int y) const noexcept {
        return pixels + static_cast<std::ptrdiff_t>(y) * stride;
    }
};

// The top byte every drawn pixel has.
inline constexpr std::uint32_t kOpaque = 0xFF000000u;

// The box in one colour, clipped to the target.
void Fill(const Target& target, base::Bounds box, std::uint32_t rgb);
// A one-pixel frame just inside the box; nothing where the box is empty.
void Frame(const Target& target, base::Bounds box, std::uint32_t rgb);
// An opaque picture (0x00RRGGBB words, width × height, rows top first) with its top left corner
// at (left, top), clipped to the clip box and the target.
void Copy(const Target& target, int left, int top, const std::uint32_t* picture, int width,
          int height, base::Bounds clip);

}  // namespace raster
