#include "ui/x11/FramePicture.h"

#include <algorithm>
#include <cstring>

#include "ui/wayland/OutputChoice.h"
#include "ui/x11/PixelFormat.h"

namespace x11 {

namespace {

int Scale(int value, int to, int from) {
    // Rounds down for the offsets used here, which keeps the result inside the source: column 1919
    // of 1920 maps to 1279 of 1280. The product is taken in 64 bits because it can exceed an int.
    return static_cast<int>(static_cast<long long>(value) * to / from);
}

// Whether the frame's pixels are the target's as they stand: 32-bit B, G, R, x in memory.
bool SameFormat(const wayland::FrameView& frame, const XImage& target) {
    const pixels::PixelFormat format = FormatOf(target);
    const bool bgrx = format.bitsPerPixel == 32 && !format.mostSignificantFirst &&
                      format.redMask == 0xFF0000 && format.greenMask == 0xFF00 &&
                      format.blueMask == 0xFF;
    return bgrx &&
           (frame.format == wayland::shm::kXrgb8888 || frame.format == wayland::shm::kArgb8888);
}

}  // namespace

BufferPixel InBuffer(const wayland::FrameView& frame, int x, int y) noexcept {
    const wayland::PixelSize picture =
        wayland::TurnedSize(frame.width, frame.height, frame.transform);
    // The compositor made the buffer from the picture by the transform: flipped about the
    // vertical axis first where it says so, then turned counter-clockwise by its quarters.
    if ((frame.transform & 4) != 0) x = picture.width - 1 - x;
    switch (frame.transform & 3) {
        case 1: return {y, picture.width - 1 - x};
        case 2: return {picture.width - 1 - x, picture.height - 1 - y};
        case 3: return {picture.height - 1 - y, x};
        default: return {x, y};
    }
}

void PlaceFrame(const wayland::FrameView& frame, XImage& target, base::Bounds destination) {
    if (frame.width <= 0 || frame.height <= 0 || destination.Empty()) return;
    const wayland::PixelSize picture =
        wayland::TurnedSize(frame.width, frame.height, frame.transform);
    const int x0 = std::max(destination.left, 0);
    const int x1 = std::min(destination.left + destination.width, target.width);
    const int y0 = std::max(destination.top, 0);
    const int y1 = std::min(destination.top + destination.height, target.height);
    if (x1 <= x0 || y1 <= y0) return;
    const int pixelBytes = wayland::BytesPerPixel(frame.format);
    const auto bytes = static_cast<std::ptrdiff_t>(target.bits_per_pixel / 8);
    auto* rows = reinterpret_cast<std::byte*>(target.data);

    if (frame.transform == 0 && picture.width == destination.width &&
        picture.height == destination.height && SameFormat(frame, target)) {
        // The usual case: one row copy each, as X's own read of the screen.
        for (int y = y0; y < y1; ++y) {
            const std::byte* row = frame.Row(y - destination.top) +
                                   static_cast<std::ptrdiff_t>(x0 - destination.left) * pixelBytes;
            std::memcpy(rows + static_cast<std::ptrdiff_t>(y) * target.bytes_per_line + x0 * bytes,
                        row, static_cast<std::size_t>(x1 - x0) * 4);
        }
        return;
    }
    const pixels::PixelFormat format = FormatOf(target);
    for (int y = y0; y < y1; ++y) {
        const int py = Scale(y - destination.top, picture.height, destination.height);
        std::byte* to = rows + static_cast<std::ptrdiff_t>(y) * target.bytes_per_line;
        for (int x = x0; x < x1; ++x) {
            const int px = Scale(x - destination.left, picture.width, destination.width);
            const BufferPixel at = InBuffer(frame, px, py);
            const std::byte* pixel =
                frame.Row(at.y) + static_cast<std::ptrdiff_t>(at.x) * pixelBytes;
            WriteRgb(format, wayland::ReadRgb(frame.format, pixel), to + x * bytes);
        }
    }
}

}  // namespace x11
