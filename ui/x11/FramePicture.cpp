/*
 * Puts a captured frame into an XImage, clipped to the image's edges. PictureBox gives the part of
 * the frame that holds the monitor's picture, and that part is mapped onto the whole destination
 * box before clipping, so a cut destination shows a cut picture and not a squeezed one. Equal
 * sizes and pixel layouts allow whole rows to be copied; otherwise each target pixel takes one
 * source pixel, without blending, and is converted on the way.
 */
#include "ui/x11/FramePicture.h"

#include <algorithm>
#include <cstring>

#include "ui/x11/PixelFormat.h"
#include "ui/x11/PortalPicture.h"

namespace x11 {

namespace {

int Scale(int value, int to, int from) {
    // Rounds down for the offsets used here, which keeps the result inside the source: column 1919
    // of 1920 maps to 1279 of 1280. The product is taken in 64 bits because it can exceed an int.
    return static_cast<int>(static_cast<long long>(value) * to / from);
}

// Whether the frame's pixels are the target's as they stand: 32-bit B, G, R, x in memory.
bool SameFormat(const wayland::FrameView& frame, const XImage& target) {
    const PixelFormat format = FormatOf(target);
    const bool bgrx = format.bitsPerPixel == 32 && !format.mostSignificantFirst &&
                      format.redMask == 0xFF0000 && format.greenMask == 0xFF00 &&
                      format.blueMask == 0xFF;
    // A frame with alpha matches as well: its alpha byte falls where none of the target's colour
    // masks reach.
    return bgrx &&
           (frame.format == wayland::shm::kXrgb8888 || frame.format == wayland::shm::kArgb8888);
}

}  // namespace

void PlaceFrame(const wayland::FrameView& frame, base::Bounds monitor, XImage& target,
                base::Bounds destination) {
    if (frame.width <= 0 || frame.height <= 0 || destination.Empty()) return;
    // The frame is the monitor alone: the portal's rules with the monitor as the whole screen.
    const ScreenLayout layout{monitor.width, monitor.height, {0, 0, monitor.width, monitor.height}};
    const base::Bounds from = PictureBox(frame.width, frame.height, layout, layout.monitor);
    // A destination starting at -10 begins at target column 0, and the source offset x0 -
    // destination.left is then 10, skipping what was cut off.
    const int x0 = std::max(destination.left, 0);
    const int x1 = std::min(destination.left + destination.width, target.width);
    const int y0 = std::max(destination.top, 0);
    const int y1 = std::min(destination.top + destination.height, target.height);
    if (x1 <= x0 || y1 <= y0) return;
    const int pixelBytes = wayland::BytesPerPixel(frame.format);
    const auto bytes = static_cast<std::ptrdiff_t>(target.bits_per_pixel / 8);
    auto* rows = reinterpret_cast<std::byte*>(target.data);

    if (from.width == destination.width && from.height == destination.height &&
        SameFormat(frame, target)) {
        // The usual case: one row copy each, as X's own read of the screen.
        for (int y = y0; y < y1; ++y) {
            const std::byte* row =
                frame.Row(from.top + y - destination.top) +
                static_cast<std::ptrdiff_t>(from.left + x0 - destination.left) * pixelBytes;
            // The 4 holds because SameFormat admits only 32-bit pixels on both sides.
            std::memcpy(rows + static_cast<std::ptrdiff_t>(y) * target.bytes_per_line + x0 * bytes,
                        row, static_cast<std::size_t>(x1 - x0) * 4);
        }
        return;
    }
    const PixelFormat format = FormatOf(target);
    for (int y = y0; y < y1; ++y) {
        const std::byte* row =
            frame.Row(from.top + Scale(y - destination.top, from.height, destination.height));
        std::byte* to = rows + static_cast<std::ptrdiff_t>(y) * target.bytes_per_line;
        for (int x = x0; x < x1; ++x) {
            const int sx = from.left + Scale(x - destination.left, from.width, destination.width);
            const std::byte* pixel = row + static_cast<std::ptrdiff_t>(sx) * pixelBytes;
            WriteRgb(format, wayland::ReadRgb(frame.format, pixel), to + x * bytes);
        }
    }
}

}  // namespace x11
