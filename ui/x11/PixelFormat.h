#pragma once
// An X image's pixel format, as the neutral rows and pixels take it.
#include <X11/Xlib.h>

#include "ui/pixels/PixelFormat.h"

namespace x11 {

inline pixels::PixelFormat FormatOf(const XImage& image) noexcept {
    return {image.bits_per_pixel, image.red_mask, image.green_mask, image.blue_mask,
            image.byte_order == MSBFirst};
}

}  // namespace x11
