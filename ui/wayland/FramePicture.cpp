#include "ui/wayland/FramePicture.h"

#include <cstring>

#include "ui/pixels/PixelFormat.h"
#include "ui/pixels/Stretch.h"
#include "ui/wayland/OutputChoice.h"

namespace wayland {

namespace {

// Whether the frame's pixels are the target's as they stand: 32-bit B, G, R, x in memory.
bool SameFormat(const FrameView& frame, const pixels::PixelFormat& target) {
    const bool bgrx = target.bitsPerPixel == 32 && !target.mostSignificantFirst &&
                      target.redMask == 0xFF0000 && target.greenMask == 0xFF00 &&
                      target.blueMask == 0xFF;
    return bgrx && (frame.format == shm::kXrgb8888 || frame.format == shm::kArgb8888);
}

}  // namespace

BufferPixel InBuffer(const FrameView& frame, int x, int y) noexcept {
    const PixelSize picture = TurnedSize(frame.width, frame.height, frame.transform);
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

void PlaceFrame(const FrameView& frame, const pixels::SurfaceView& target,
                base::Bounds destination) {
    const PixelSize picture = TurnedSize(frame.width, frame.height, frame.transform);
    const int pixelBytes = BytesPerPixel(frame.format);
    const auto bytes = static_cast<std::ptrdiff_t>(target.BytesPerPixel());
    // The usual case: one row copy each, as X's own read of the screen.
    const bool direct = frame.transform == 0 && picture.width == destination.width &&
                        picture.height == destination.height && SameFormat(frame, target.format);
    const pixels::RgbWriter writer(target.format);
    const auto write = [&](const pixels::StretchRow& row) {
        if (direct) {
            const std::byte* from =
                frame.Row(row.from) + static_cast<std::ptrdiff_t>(row.columns.front()) * pixelBytes;
            std::memcpy(row.to, from, row.columns.size() * 4);
            return;
        }
        std::byte* to = row.to;
        for (const int column : row.columns) {
            const BufferPixel at = InBuffer(frame, column, row.from);
            const std::byte* pixel =
                frame.Row(at.y) + static_cast<std::ptrdiff_t>(at.x) * pixelBytes;
            writer.Write(ReadRgb(frame.format, pixel), to);
            to += bytes;
        }
    };
    pixels::Stretch({0, 0, picture.width, picture.height}, target, destination, write);
}

}  // namespace wayland
