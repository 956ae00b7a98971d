#pragma once
// A picture's pixels, as decoding gives them and the icons and layouts take them.
#include <cstdint>
#include <vector>

namespace pixels {

// Top row first, each 0xAARRGGBB with straight (not premultiplied) alpha.
struct Pixels {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> argb;
};

}  // namespace pixels
