#include <cstdlib>

#include "base/Error.h"
#include "ui/pixels/PixelFormat.h"
#include "ui/pixels/TrayPixels.h"
#include "ui/x11/Native.h"

namespace x11 {

namespace {

// A picture in the screen's format, its transparent parts over black as the windows' background.
OwnedPixmap ToPixmap(const pixels::Pixels& picture) {
    const auto& x = X();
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
    OwnedPixmap pixmap(XCreatePixmap(x.display, x.root, w, h, static_cast<unsigned>(x.depth)));
    XPutImage(x.display, pixmap.get(), DefaultGC(x.display, x.screen), image, 0, 0, 0, 0, w, h);
    XDestroyImage(image);
    return pixmap;
}

}  // namespace

PixmapImage::PixmapImage(const pixels::Pixels& picture) : pixmap(ToPixmap(picture)) {}

}  // namespace x11
