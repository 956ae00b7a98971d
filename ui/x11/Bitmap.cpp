#include "ui/Bitmap.h"

#include <sys/ipc.h>
#include <sys/shm.h>

#include <cstdlib>
#include <cstring>

#include "base/Error.h"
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

}  // namespace x11

namespace pixels {

SurfaceView ViewOf(ui::Bitmap& bitmap) { return bitmap.GetNative().image->View(); }

}  // namespace pixels

namespace ui {

Bitmap::Bitmap(int width, int height) : native_(std::make_unique<Native>()) {
    native_->image.emplace(width, height);
    const pixels::PixelFormat format = x11::FormatOf(native_->image->Image());
    if (!pixels::Supported(format)) {
        throw base::Error(base::Failure::ShotDepthUnsupported);
    }
    native_->bitsPerPixel = pixels::DibBitsPerPixel(format);
}

Bitmap::~Bitmap() = default;
Bitmap::Bitmap(Bitmap&&) noexcept = default;
Bitmap& Bitmap::operator=(Bitmap&&) noexcept = default;

void Bitmap::Prepare() {
    if (native_->prepared) return;
    native_->image->Touch();
    native_->prepared = true;
}

int Bitmap::Width() const noexcept { return native_->image->Image().width; }
int Bitmap::Height() const noexcept { return native_->image->Image().height; }
std::uint16_t Bitmap::BitsPerPixel() const noexcept { return native_->bitsPerPixel; }

std::vector<std::byte> Bitmap::ColourTable() const { return {}; }  // true colour only

void Bitmap::ReadRows(std::int32_t firstFromBottom, std::int32_t count,
                      std::span<std::byte> into) const {
    const XImage& image = native_->image->Image();
    const pixels::PixelFormat format = x11::FormatOf(image);
    const std::size_t row =
        ((static_cast<std::size_t>(image.width) * native_->bitsPerPixel + 31) / 32) * 4;
    if (firstFromBottom < 0 || count < 0 || firstFromBottom + count > image.height ||
        into.size() < row * static_cast<std::size_t>(count)) {
        throw base::Error(base::Failure::ScreenNotRead);
    }
    for (std::int32_t i = 0; i < count; ++i) {
        const int y = image.height - 1 - (firstFromBottom + i);  // the image is top-down
        const auto* from = reinterpret_cast<const std::byte*>(image.data) +
                           static_cast<std::ptrdiff_t>(y) * image.bytes_per_line;
        std::byte* to = into.data() + static_cast<std::size_t>(i) * row;
        pixels::ToDibRow(format, from, image.width, to);
        // Padding as zeros, as Windows gives it.
        const std::size_t used =
            static_cast<std::size_t>(image.width) * (native_->bitsPerPixel / 8);
        std::fill(to + used, to + row, std::byte{0});
    }
}

}  // namespace ui
