#include "ui/wayland/FrameEvents.h"

#include <algorithm>
#include <array>

#include "ui/wayland/CopyChoice.h"

namespace wayland {

namespace {

// The formats asked for, best first: those a 32-bit X screen holds as they are.
constexpr std::array kPreferred{shm::kXrgb8888, shm::kArgb8888, shm::kXbgr8888, shm::kAbgr8888,
                                shm::kRgb888,   shm::kBgr888,   shm::kRgb565};

int Rank(std::uint32_t format) {
    const auto* found = std::find(kPreferred.begin(), kPreferred.end(), format);
    return static_cast<int>(found - kPreferred.begin());
}

// A compositor's count kept within int: any size past this is refused later in any case.
int Count(std::uint32_t value) noexcept {
    return static_cast<int>(std::min<std::uint32_t>(value, 1U << 30));
}

long long RowBytes(const BufferShape& shape) noexcept {
    return static_cast<long long>(shape.width) * BytesPerPixel(shape.format);
}

}  // namespace

void CheckBuffer(const BufferShape& shape, PixelSize size) {
    if (size.width <= 0 || size.height <= 0) throw CopyFailed("an output of no known size");
    if (BytesPerPixel(shape.format) == 0) throw CopyFailed("a format the program does not read");
    if (shape.width != size.width || shape.height != size.height) {
        throw CopyFailed("a buffer not of the output's size");
    }
    if (shape.stride < RowBytes(shape) ||
        shape.stride > static_cast<long long>(size.width) * 4 + kRowPadding) {
        throw CopyFailed("rows shorter than their pixels, or padded past reason");
    }
}

FrameView TakeFrame(std::span<const std::byte> mapped, const BufferShape& made, PixelSize mode,
                    bool yInvert) {
    if (made.width != mode.width || made.height != mode.height || made.width <= 0 ||
        made.height <= 0) {
        throw CopyFailed("a frame not of the output's size");
    }
    const long long size = static_cast<long long>(made.stride) * made.height;
    if (BytesPerPixel(made.format) == 0 || made.stride < RowBytes(made) ||
        size > static_cast<long long>(mapped.size())) {
        throw CopyFailed("a frame past its buffer");
    }
    return {mapped.first(static_cast<std::size_t>(size)),
            made.width,
            made.height,
            made.stride,
            made.format,
            yInvert};
}

void ScreencopyEvents::Buffer(std::uint32_t format, std::uint32_t width, std::uint32_t height,
                              std::uint32_t stride) noexcept {
    if (step_ != Step::Listing) {
        // A buffer kind after the list ended, or once the buffer was made: its frame would not
        // fit the buffer.
        if (!Over()) step_ = Step::Failed;
        return;
    }
    if (!listsAll_) step_ = Step::Listed;  // the one kind there is
    if (BytesPerPixel(format) == 0) return;
    if (haveBuffer_ && Rank(format) >= Rank(asked_.format)) return;
    asked_ = {Count(width), Count(height), Count(stride), format};
    haveBuffer_ = true;
}

void ScreencopyEvents::BufferDone() noexcept {
    if (Over()) return;
    step_ = listsAll_ && step_ == Step::Listing ? Step::Listed : Step::Failed;
}

void ScreencopyEvents::Flags(std::uint32_t flags) noexcept {
    if (Over()) return;
    if (step_ != Step::Copying) {
        step_ = Step::Failed;  // of no frame asked for, or said twice
        return;
    }
    yInvert_ = (flags & 1U) != 0;  // ZWLR_SCREENCOPY_FRAME_V1_FLAGS_Y_INVERT
    step_ = Step::Flagged;
}

void ScreencopyEvents::Damage() noexcept {
    if (!Over() && step_ != Step::Copying && step_ != Step::Flagged) step_ = Step::Failed;
}

void ScreencopyEvents::Ready() noexcept {
    if (Over()) return;
    // Ready before the program asked for a copy is no picture of anything.
    step_ = step_ == Step::Copying || step_ == Step::Flagged ? Step::Ready : Step::Failed;
}

void ScreencopyEvents::Copy() noexcept {
    if (Over()) return;
    step_ = step_ == Step::Listed && haveBuffer_ ? Step::Copying : Step::Failed;
}

const BufferShape& ScreencopyEvents::Asked() const {
    if (step_ == Step::Failed) throw CopyFailed("the compositor failed the copy");
    if (!haveBuffer_) throw CopyFailed("no shared-memory format the program reads");
    return asked_;
}

void ImageCopyEvents::Constraint() noexcept {
    if (step_ == Step::Listed) {
        // A new batch replaces the last one, as long as no buffer was made from that.
        step_ = Step::Listing;
        haveFormat_ = haveSize_ = false;
    } else if (step_ != Step::Listing && !Over()) {
        // Constraints changed under a buffer already made: its frame would not fit it.
        step_ = Step::Failed;
    }
}

void ImageCopyEvents::BufferSize(std::uint32_t width, std::uint32_t height) noexcept {
    Constraint();
    if (step_ != Step::Listing) return;
    width_ = Count(width);
    height_ = Count(height);
    haveSize_ = true;
}

void ImageCopyEvents::ShmFormat(std::uint32_t format) noexcept {
    Constraint();
    if (step_ != Step::Listing || BytesPerPixel(format) == 0) return;
    if (haveFormat_ && Rank(format) >= Rank(format_)) return;
    format_ = format;
    haveFormat_ = true;
}

void ImageCopyEvents::Done() noexcept {
    if (Over()) return;
    step_ = step_ == Step::Listing ? Step::Listed : Step::Failed;
}

void ImageCopyEvents::Made() noexcept {
    if (!Over()) step_ = step_ == Step::Listed ? Step::Made : Step::Failed;
}

void ImageCopyEvents::Capture() noexcept {
    if (!Over()) step_ = step_ == Step::Made ? Step::Capturing : Step::Failed;
}

void ImageCopyEvents::Transform(std::uint32_t transform) noexcept {
    if (Over()) return;
    if (step_ != Step::Capturing) {
        step_ = Step::Failed;
        return;
    }
    transform_ = static_cast<std::int32_t>(std::min<std::uint32_t>(transform, 1U << 30));
}

void ImageCopyEvents::Damage() noexcept {
    if (!Over() && step_ != Step::Capturing) step_ = Step::Failed;
}

void ImageCopyEvents::Ready() noexcept {
    if (!Over()) step_ = step_ == Step::Capturing ? Step::Ready : Step::Failed;
}

BufferShape ImageCopyEvents::Asked() const {
    if (step_ == Step::Failed) throw CopyFailed("the compositor stopped the session");
    if (!haveFormat_ || !haveSize_) throw CopyFailed("no shared-memory format the program reads");
    const long long stride = static_cast<long long>(width_) * BytesPerPixel(format_);
    return {width_, height_, static_cast<int>(std::min<long long>(stride, 1LL << 30)), format_};
}

}  // namespace wayland
