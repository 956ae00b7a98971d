#include "ui/Canvas.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "base/Error.h"
#include "ui/Bitmap.h"
#include "ui/Font.h"
#include "ui/Image.h"
#include "ui/x11/Native.h"
#include "ui/x11/PrimaryMonitor.h"
#include "ui/x11/WaylandScreen.h"

namespace ui {

namespace {

// Nearest-pixel copy of the source onto the destination box of the target (both in the
// screen's format), clipped to the target.
void Stretch(const XImage& source, XImage& target, base::Bounds box) {
    const auto bytes = static_cast<std::ptrdiff_t>(target.bits_per_pixel / 8);
    const int x0 = std::max(box.left, 0), x1 = std::min(box.left + box.width, target.width);
    const int y0 = std::max(box.top, 0), y1 = std::min(box.top + box.height, target.height);
    for (int y = y0; y < y1; ++y) {
        const int sy =
            static_cast<int>(static_cast<long long>(y - box.top) * source.height / box.height);
        const char* from = source.data + static_cast<std::ptrdiff_t>(sy) * source.bytes_per_line;
        char* to = target.data + static_cast<std::ptrdiff_t>(y) * target.bytes_per_line;
        for (int x = x0; x < x1; ++x) {
            const int sx =
                static_cast<int>(static_cast<long long>(x - box.left) * source.width / box.width);
            std::memcpy(to + x * bytes, from + sx * bytes, static_cast<std::size_t>(bytes));
        }
    }
}

}  // namespace

Canvas::Canvas(std::unique_ptr<Native> native) noexcept : native_(std::move(native)) {}
Canvas::~Canvas() = default;

void Canvas::Fill(base::Bounds box, SysColour colour) {
    if (!native_->drawable || box.width <= 0 || box.height <= 0) return;
    const auto& x = x11::X();
    XSetForeground(x.display, native_->gc.get(), x11::PixelOf(colour));
    XFillRectangle(x.display, native_->drawable, native_->gc.get(), box.left, box.top,
                   static_cast<unsigned>(box.width), static_cast<unsigned>(box.height));
}

void Canvas::Text(int left, int top, std::u16string_view text, const Font& font, SysColour colour) {
    if (!native_->drawable) return;
    const auto& x = x11::X();
    if (!native_->draw) {
        native_->draw.reset(XftDrawCreate(x.display, native_->drawable, x.visual, x.colormap));
    }
    const std::string utf8 = base::ToUtf8(text);
    XftDrawStringUtf8(native_->draw.get(), &x11::XftColourOf(colour), font.GetNative().font.get(),
                      left, top + font.GetNative().ascent,
                      reinterpret_cast<const FcChar8*>(utf8.data()), static_cast<int>(utf8.size()));
}

void Canvas::Draw(int left, int top, const Image& image, base::Bounds clip) {
    const int x0 = std::max(left, clip.left);
    const int y0 = std::max(top, clip.top);
    const int x1 = std::min(left + image.Width(), clip.left + clip.width);
    const int y1 = std::min(top + image.Height(), clip.top + clip.height);
    if (x1 <= x0 || y1 <= y0 || !native_->drawable) return;
    XCopyArea(x11::X().display, image.GetNative().pixmap.get(), native_->drawable,
              native_->gc.get(), x0 - left, y0 - top, static_cast<unsigned>(x1 - x0),
              static_cast<unsigned>(y1 - y0), x0, y0);
}

void Canvas::StretchCopy(base::Bounds destination, const Canvas& source, base::Bounds sourceBox) {
    Bitmap* bitmap = native_->bitmap;
    if (!bitmap || !source.native_->screen) {
        throw base::Error(base::Failure::CopyOnlyScreenToShot);
    }
    if (destination.width <= 0 || destination.height <= 0 || sourceBox.width <= 0 ||
        sourceBox.height <= 0) {
        return;
    }
    // Screen coordinates start at the primary monitor, as on Windows.
    const base::Bounds monitor = x11::PrimaryMonitor();
    sourceBox.left += monitor.left;
    sourceBox.top += monitor.top;
    x11::ScreenImage& image = *bitmap->GetNative().image;
    // Under Wayland X shows only black: the desktop's portal gives the picture instead.
    if (x11::WaylandSession()) {
        x11::ReadScreenThroughPortal(image.Image(), destination, sourceBox);
        return;
    }
    const XImage& pixels = image.Image();
    const bool whole = destination.left == 0 && destination.top == 0 &&
                       destination.width == pixels.width && destination.height == pixels.height;
    if (whole && sourceBox.width == pixels.width && sourceBox.height == pixels.height) {
        image.ReadScreen(sourceBox.left, sourceBox.top);  // the usual case: one copy, no scaling
        return;
    }
    x11::ScreenImage screen(sourceBox.width, sourceBox.height);
    screen.ReadScreen(sourceBox.left, sourceBox.top);
    Stretch(screen.Image(), image.Image(), destination);
}

namespace {

std::unique_ptr<Canvas::Native> OfDrawable(Drawable drawable, bool screen) {
    const auto& x = x11::X();
    auto native = std::make_unique<Canvas::Native>();
    native->drawable = drawable;
    native->screen = screen;
    native->gc.reset(XCreateGC(x.display, drawable, 0, nullptr));
    return native;
}

std::unique_ptr<Canvas::Native> OfScreen() {
    auto native = std::make_unique<Canvas::Native>();
    native->screen = true;
    return native;
}

std::unique_ptr<Canvas::Native> OfBitmap(Bitmap& bitmap) {
    auto native = std::make_unique<Canvas::Native>();
    native->bitmap = &bitmap;
    return native;
}

}  // namespace

ScreenCanvas::ScreenCanvas() : Canvas(OfScreen()) {}
BitmapCanvas::BitmapCanvas(Bitmap& bitmap) : Canvas(OfBitmap(bitmap)) {}
DrawableCanvas::DrawableCanvas(Drawable drawable) : Canvas(OfDrawable(drawable, false)) {}

}  // namespace ui
