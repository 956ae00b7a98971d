#pragma once
// What the compositor says of one copy, in the order its protocol gives it: first the buffer the
// program is to make, then, and only after the program's own request to copy, the frame written
// into it. Anything out of that order fails the copy: the compositor's word about a buffer counts
// only while the buffer is not yet made, and a frame only once asked for. Rules only: the
// listeners feed them, and so can a test.
#include <cstdint>
#include <span>

#include "ui/wayland/Frame.h"
#include "ui/wayland/OutputChoice.h"

namespace wayland {

// One set of buffer constraints: the buffer is made from it and its frame read with exactly it.
struct BufferShape {
    int width = 0, height = 0, stride = 0;
    std::uint32_t format = 0;
    friend bool operator==(const BufferShape&, const BufferShape&) = default;
};

// Bytes a row may hold past its pixels, which compositors add to align rows.
constexpr int kRowPadding = 256;

// Throws CopyFailed unless a buffer of this shape holds a picture of exactly `size` in a format
// the program reads, each row holding its pixels and at most size.width × 4 bytes plus the
// padding: a compositor's word is never mapped past what the output's own picture needs.
void CheckBuffer(const BufferShape& shape, PixelSize size);

// The frame the compositor wrote into the buffer made from `made` and mapped as `mapped`, read
// with exactly that shape. Taken only when its size is `mode`, the output's own buffer's (its
// mode, unturned). Throws CopyFailed.
FrameView TakeFrame(std::span<const std::byte> mapped, const BufferShape& made, PixelSize mode,
                    bool yInvert);

// One wlr-screencopy frame: its buffer kinds listed, then, after the program's copy, flags,
// damage and ready (or failed at any time).
class ScreencopyEvents {
public:
    // Before version 3 the compositor lists one buffer kind and no end of the list.
    explicit ScreencopyEvents(bool listsAll) noexcept : listsAll_(listsAll) {}

    void Buffer(std::uint32_t format, std::uint32_t width, std::uint32_t height,
                std::uint32_t stride) noexcept;
    void BufferDone() noexcept;
    void Flags(std::uint32_t flags) noexcept;
    void Damage() noexcept;
    void Ready() noexcept;
    void Failed() noexcept { step_ = Step::Failed; }
    // The program's request to copy into the buffer made from Asked().
    void Copy() noexcept;

    bool Listed() const noexcept { return step_ != Step::Listing; }  // or failed
    bool Over() const noexcept { return step_ == Step::Ready || step_ == Step::Failed; }
    bool ready() const noexcept { return step_ == Step::Ready; }
    bool yInvert() const noexcept { return yInvert_; }
    // The buffer to make, once listed. Throws CopyFailed when the copy failed or listed none.
    const BufferShape& Asked() const;

private:
    enum class Step { Listing, Listed, Copying, Flagged, Ready, Failed };
    bool listsAll_;
    Step step_ = Step::Listing;
    bool haveBuffer_ = false, yInvert_ = false;
    BufferShape asked_;
};

// One ext-image-copy-capture session's constraints and one frame captured in it.
class ImageCopyEvents {
public:
    // The session's constraints, sent in batches ended by Done.
    void BufferSize(std::uint32_t width, std::uint32_t height) noexcept;
    void ShmFormat(std::uint32_t format) noexcept;
    void Done() noexcept;
    void Stopped() noexcept { step_ = Step::Failed; }
    // The program's: the buffer made from Asked(), then the frame's capture into it.
    void Made() noexcept;
    void Capture() noexcept;
    // The frame's.
    void Transform(std::uint32_t transform) noexcept;
    void Damage() noexcept;
    void Ready() noexcept;
    void Failed() noexcept { step_ = Step::Failed; }

    bool Listed() const noexcept { return step_ != Step::Listing; }  // or failed
    bool Over() const noexcept { return step_ == Step::Ready || step_ == Step::Failed; }
    bool ready() const noexcept { return step_ == Step::Ready; }
    std::int32_t transform() const noexcept { return transform_; }
    // The buffer to make, once listed. Throws CopyFailed when the session failed or listed none.
    BufferShape Asked() const;

private:
    enum class Step { Listing, Listed, Made, Capturing, Ready, Failed };
    void Constraint() noexcept;  // a constraint arrived: a new batch, or too late
    Step step_ = Step::Listing;
    int width_ = 0, height_ = 0;
    std::uint32_t format_ = 0;
    bool haveFormat_ = false, haveSize_ = false;
    std::int32_t transform_ = 0;
};

}  // namespace wayland
