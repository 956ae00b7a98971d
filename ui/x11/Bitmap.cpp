#include <sys/ipc.h>
#include <sys/shm.h>

#include <cstdlib>
#include <cstring>

#include "base/Error.h"
#include "ui/Bitmap.h"
#include "ui/x11/Native.h"
#include "ui/x11/PixelFormat.h"

namespace x11 {

namespace {

[[noreturn]] void ThrowNoMemory() { throw base::Error(base::Failure::NoMemoryForShot); }

bool UseSharedMemory() {
    static const bool offered = XShmQueryExtension(X().display);
    return offered;
}

}  // namespace

ScreenImage::ScreenImage(int width, int height) {
    if (width <= 0 || height <= 0) {
        throw base::Error(base::Failure::ShotSizeNotPositive);
    }
    const auto& x = X();
    const auto w = static_cast<unsigned>(width), h = static_cast<unsigned>(height);
    if (UseSharedMemory()) {
        // Kept for the image's life: the server writes the screen straight into it. The image
        // refers to the segment's description, so that lives in this object, not on the stack.
        XShmSegmentInfo& segment = segment_.emplace();
        image_ = XShmCreateImage(x.display, x.visual, static_cast<unsigned>(x.depth), ZPixmap,
                                 nullptr, &segment, w, h);
        if (image_) {
            const auto bytes = static_cast<std::size_t>(image_->bytes_per_line) * h;
            segment.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
            void* address = segment.shmid >= 0 ? shmat(segment.shmid, nullptr, 0) : nullptr;
            if (address && address != reinterpret_cast<void*>(-1)) {
                segment.shmaddr = image_->data = static_cast<char*>(address);
                segment.readOnly = False;
                const ErrorTrap trap;
                const bool attached = XShmAttach(x.display, &segment) && !trap.Failed();
                // Marked for removal now: it goes with the last detach, even after a crash.
                shmctl(segment.shmid, IPC_RMID, nullptr);
                if (attached) return;
                shmdt(address);
            } else if (segment.shmid >= 0) {
                shmctl(segment.shmid, IPC_RMID, nullptr);
            }
            image_->data = nullptr;
            XDestroyImage(image_);
            image_ = nullptr;
        }
        segment_.reset();
    }
    // No shared memory with the server (a remote display): the screen comes over the wire.
    image_ = XCreateImage(x.display, x.visual, static_cast<unsigned>(x.depth), ZPixmap, 0, nullptr,
                          w, h, 32, 0);
    if (!image_) ThrowNoMemory();
    image_->data = static_cast<char*>(
        std::calloc(static_cast<std::size_t>(image_->bytes_per_line), static_cast<std::size_t>(h)));
    if (!image_->data) {
        XDestroyImage(image_);
        ThrowNoMemory();
    }
}

ScreenImage::~ScreenImage() {
    if (segment_) {
        XShmDetach(OpenedDisplay(), &*segment_);
        XSync(OpenedDisplay(), False);
        shmdt(segment_->shmaddr);
        image_->data = nullptr;
    }
    XDestroyImage(image_);  // frees the data of an image without a segment
}

void ScreenImage::ReadScreen(int x, int y) {
    const auto& c = X();
    const ErrorTrap trap;
    const bool read =
        segment_ ? XShmGetImage(c.display, c.root, image_, x, y, AllPlanes) != False
                 : XGetSubImage(c.display, c.root, x, y, static_cast<unsigned>(image_->width),
                                static_cast<unsigned>(image_->height), AllPlanes, ZPixmap, image_,
                                0, 0) != nullptr;
    if (!read || trap.Failed()) throw base::Error(base::Failure::ScreenImageNotRead);
}

void ScreenImage::Touch() {
    std::memset(image_->data, 0,
                static_cast<std::size_t>(image_->bytes_per_line) *
                    static_cast<std::size_t>(image_->height));
    // Over the wire a read is a whole frame's traffic, and nothing is gained: shared memory only.
    // What is read is overwritten by the shot.
    if (segment_) ReadScreen(0, 0);
}

pixels::SurfaceView ScreenImage::View() const noexcept {
    return {reinterpret_cast<std::byte*>(image_->data), image_->bytes_per_line, image_->width,
            image_->height, FormatOf(*image_)};
}

ScreenImage& ScreenImageOf(ui::Bitmap& bitmap) noexcept {
    return static_cast<ScreenBitmap&>(bitmap.GetNative()).image;
}

}  // namespace x11
