// A Linux capture surface: pixels in the program's memory, in the screen's format, made by the
// session's window system; read here as a device-independent bitmap.
#include "ui/Bitmap.h"

#include <algorithm>

#include "base/Error.h"
#include "ui/linux/Backend.h"
#include "ui/pixels/PixelFormat.h"

namespace pixels {

SurfaceView ViewOf(ui::Bitmap& bitmap) { return bitmap.GetNative().View(); }

}  // namespace pixels

namespace ui {

Bitmap::Bitmap(int width, int height) : native_(Windowing().MakeBitmap(width, height)) {
    if (!pixels::Supported(native_->View().format)) {
        throw base::Error(base::Failure::ShotDepthUnsupported);
    }
}

Bitmap::~Bitmap() = default;
Bitmap::Bitmap(Bitmap&&) noexcept = default;
Bitmap& Bitmap::operator=(Bitmap&&) noexcept = default;

void Bitmap::Prepare() {
    if (native_->prepared) return;
    native_->Touch();
    native_->prepared = true;
}

int Bitmap::Width() const noexcept { return native_->View().width; }
int Bitmap::Height() const noexcept { return native_->View().height; }
std::uint16_t Bitmap::BitsPerPixel() const noexcept {
    return pixels::DibBitsPerPixel(native_->View().format);
}

std::vector<std::byte> Bitmap::ColourTable() const { return {}; }  // true colour only

void Bitmap::ReadRows(std::int32_t firstFromBottom, std::int32_t count,
                      std::span<std::byte> into) const {
    const pixels::SurfaceView view = native_->View();
    const std::uint16_t bitsPerPixel = pixels::DibBitsPerPixel(view.format);
    const std::size_t row = ((static_cast<std::size_t>(view.width) * bitsPerPixel + 31) / 32) * 4;
    if (firstFromBottom < 0 || count < 0 || firstFromBottom + count > view.height ||
        into.size() < row * static_cast<std::size_t>(count)) {
        throw base::Error(base::Failure::ScreenNotRead);
    }
    for (std::int32_t i = 0; i < count; ++i) {
        const int y = view.height - 1 - (firstFromBottom + i);  // the surface is top-down
        std::byte* to = into.data() + static_cast<std::size_t>(i) * row;
        pixels::ToDibRow(view.format, view.Row(y), view.width, to);
        // Padding as zeros, as Windows gives it.
        const std::size_t used = static_cast<std::size_t>(view.width) * (bitsPerPixel / 8);
        std::fill(to + used, to + row, std::byte{0});
    }
}

}  // namespace ui
