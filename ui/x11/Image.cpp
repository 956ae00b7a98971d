#include "ui/Image.h"

#include <cstdlib>

#include "base/Error.h"
#include "ui/PictureScale.h"
#include "ui/pixels/Decode.h"
#include "ui/pixels/PixelFormat.h"
#include "ui/pixels/TrayPixels.h"
#include "ui/x11/Native.h"

namespace ui {

namespace {

// A picture in the screen's format, its transparent parts over black as the windows' background.
x11::OwnedPixmap ToPixmap(const pixels::Pixels& picture) {
    const auto& x = x11::X();
    const auto w = static_cast<unsigned>(picture.width), h = static_cast<unsigned>(picture.height);
    XImage* image = XCreateImage(x.display, x.visual, static_cast<unsigned>(x.depth), ZPixmap, 0,
                                 nullptr, w, h, 32, 0);
    if (!image) throw base::Error(base::Failure::NoMemoryForPicture);
    image->data = static_cast<char*>(
        std::malloc(static_cast<std::size_t>(image->bytes_per_line) * static_cast<std::size_t>(h)));
    if (!image->data) {
        XDestroyImage(image);
        throw base::Error(base::Failure::NoMemoryForPicture);
    }
    for (int y = 0; y < picture.height; ++y) {
        for (int xi = 0; xi < picture.width; ++xi) {
            const std::uint32_t argb =
                picture.argb[static_cast<std::size_t>(y) * w + static_cast<std::size_t>(xi)];
            const std::uint32_t rgb = pixels::Over(argb, 0);
            const unsigned long pixel = pixels::Place(rgb >> 16 & 0xFF, image->red_mask) |
                                        pixels::Place(rgb >> 8 & 0xFF, image->green_mask) |
                                        pixels::Place(rgb & 0xFF, image->blue_mask);
            XPutPixel(image, xi, y, pixel);
        }
    }
    x11::OwnedPixmap pixmap(XCreatePixmap(x.display, x.root, w, h, static_cast<unsigned>(x.depth)));
    XPutImage(x.display, pixmap.get(), DefaultGC(x.display, x.screen), image, 0, 0, 0, 0, w, h);
    XDestroyImage(image);
    return pixmap;
}

}  // namespace

Image::Image(std::u16string_view resourceName, const LayoutScale& scale)
    : native_(std::make_unique<Native>()) {
    const std::string name = base::ToUtf8(resourceName);
    const auto bytes = pixels::ResourceBytes(name);
    if (bytes.empty()) throw base::Error(base::Failure::NoPicture, {std::u16string(resourceName)});
    const pixels::Pixels picture = ScalePicture(pixels::DecodePicture(bytes, resourceName), scale);
    native_->pixmap = ToPixmap(picture);
    width_ = picture.width;
    height_ = picture.height;
}

Image::~Image() = default;
Image::Image(Image&&) noexcept = default;
Image& Image::operator=(Image&&) noexcept = default;

}  // namespace ui
