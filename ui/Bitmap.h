#pragma once
// A bitmap in the display's own pixel format, as the screen gives it.
//
// Each system supplies all of it: its Native (the pixels in the screen's own format), the
// constructor, Prepare and the reads, which see the pixels as a device-independent bitmap.
// On Linux they are written once in ui/linux/, each passed on to the backend of the session's
// window system (ui/linux/Backend.h).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace ui {

class Bitmap {
public:
    Bitmap(int width, int height);
    ~Bitmap();
    Bitmap(Bitmap&&) noexcept;
    Bitmap& operator=(Bitmap&&) noexcept;

    // Readies the bitmap for a capture now rather than at the capture: on systems that hand its
    // memory out page by page, every page is touched, so the first capture costs what later ones
    // do. Nothing to do elsewhere.
    void Prepare();

    int Width() const noexcept;
    int Height() const noexcept;
    std::uint16_t BitsPerPixel() const noexcept;
    // The colour table of a bitmap of 8 bits per pixel or fewer (4 bytes an entry: blue, green,
    // red, 0); empty above.
    std::vector<std::byte> ColourTable() const;
    // Rows as device-independent pixels, bottom row first, each padded to 4 bytes.
    void ReadRows(std::int32_t firstFromBottom, std::int32_t count,
                  std::span<std::byte> into) const;

    struct Native;
    Native& GetNative() const noexcept { return *native_; }

private:
    std::unique_ptr<Native> native_;
};

}  // namespace ui
