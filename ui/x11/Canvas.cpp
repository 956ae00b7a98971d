#include "ui/Canvas.h"

#include <string>

#include "base/Text.h"
#include "ui/Font.h"
#include "ui/Image.h"
#include "ui/x11/Native.h"

namespace ui {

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
    const base::Bounds part = base::Intersection({left, top, image.Width(), image.Height()}, clip);
    if (part.Empty() || !native_->drawable) return;
    XCopyArea(x11::X().display, image.GetNative().pixmap.get(), native_->drawable,
              native_->gc.get(), part.left - left, part.top - top,
              static_cast<unsigned>(part.width), static_cast<unsigned>(part.height), part.left,
              part.top);
}

namespace {

std::unique_ptr<Canvas::Native> OfDrawable(Drawable drawable) {
    const auto& x = x11::X();
    auto native = std::make_unique<Canvas::Native>();
    native->drawable = drawable;
    native->gc.reset(XCreateGC(x.display, drawable, 0, nullptr));
    return native;
}

}  // namespace

DrawableCanvas::DrawableCanvas(Drawable drawable) : Canvas(OfDrawable(drawable)) {}

}  // namespace ui
