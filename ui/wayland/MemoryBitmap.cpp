#include "ui/wayland/MemoryBitmap.h"

#include <memory>

#include "base/Error.h"
#include "ui/wayland/Client.h"
#include "ui/wayland/FramePicture.h"

namespace wayland {

namespace {

constexpr pixels::PixelFormat kXrgb{32, 0xFF0000, 0xFF00, 0xFF};

}  // namespace

MemoryBitmap::MemoryBitmap(int width, int height)
    : width_(width), height_(height), stride_(static_cast<std::ptrdiff_t>(width) * 4) {
    if (width <= 0 || height <= 0) throw base::Error(base::Failure::ShotSizeNotPositive);
    memory_ =
        Mapping::Anonymous(static_cast<std::size_t>(stride_) * static_cast<std::size_t>(height));
}

pixels::SurfaceView MemoryBitmap::View() const noexcept {
    return {memory_.data(), stride_, width_, height_, kXrgb};
}

// Nothing: the compositor's frame, its pages in place already, becomes the surface's memory at the
// shot, and what the surface had is let go unread. Touching it would cost the key a write of the
// whole screen for nothing.
void MemoryBitmap::Touch() {}

bool MemoryBitmap::Adopt(CopiedFrame& frame) noexcept {
    const FrameView& view = frame.view;
    const bool whole = view.width == width_ && view.height == height_ && view.transform == 0 &&
                       !view.yInvert &&
                       (view.format == shm::kXrgb8888 || view.format == shm::kArgb8888) &&
                       view.stride >= width_ * 4 && frame.memory.data() == view.bytes.data();
    if (!whole) return false;
    std::swap(memory_, frame.memory);
    stride_ = view.stride;
    return true;
}

void PutFrame(CopiedFrame frame, ui::Bitmap& surface, base::Bounds destination) {
    auto* memory = dynamic_cast<MemoryBitmap*>(&surface.GetNative());
    const base::Bounds whole{0, 0, surface.Width(), surface.Height()};
    if (memory && destination == whole && memory->Adopt(frame)) {
        try {
            auto spent = std::make_shared<Mapping>(std::move(frame.memory));
            Client::Get().Post([spent] {});
        } catch (...) {
            // No memory to put it off: freed here, a little later than hoped.
        }
        return;
    }
    PlaceFrame(frame.view, pixels::ViewOf(surface), destination);
}

}  // namespace wayland
