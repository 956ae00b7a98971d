#pragma once
// The capture surface as plain memory, for the pictures that come from elsewhere (the portal's
// PNG, the compositor's frame) to be written onto it: rows top first, `stride` bytes apart, in
// the surface's own pixel format.
//
// A system whose bitmaps lie in the program's memory (X11's images) supplies ViewOf; one whose
// bitmaps the system keeps (GDI's) supplies none, and its screen sources draw through the system.
#include <cstddef>

#include "ui/pixels/PixelFormat.h"

namespace ui {
class Bitmap;
}

namespace pixels {

struct SurfaceView {
    std::byte* data = nullptr;
    std::ptrdiff_t stride = 0;  // bytes from one row to the next
    int width = 0;
    int height = 0;
    pixels::PixelFormat format;

    int BytesPerPixel() const noexcept { return format.bitsPerPixel / 8; }
    std::byte* Row(int y) const noexcept { return data + static_cast<std::ptrdiff_t>(y) * stride; }
};

// The bitmap's pixels as they lie in memory.
SurfaceView ViewOf(ui::Bitmap& bitmap);

}  // namespace pixels
