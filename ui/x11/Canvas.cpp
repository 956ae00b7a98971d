#include <string>

#include "base/Text.h"
#include "ui/Font.h"
#include "ui/Image.h"
#include "ui/x11/Native.h"

namespace x11 {

DrawableCanvas::DrawableCanvas(Drawable target)
    : drawable(target), gc(XCreateGC(X().display, target, 0, nullptr)) {}

void DrawableCanvas::Fill(base::Bounds box, ui::SysColour colour) {
    if (!drawable || box.width <= 0 || box.height <= 0) return;
    const auto& x = X();
    XSetForeground(x.display, gc.get(), PixelOf(colour));
    XFillRectangle(x.display, drawable, gc.get(), box.left, box.top,
                   static_cast<unsigned>(box.width), static_cast<unsigned>(box.height));
}

void DrawableCanvas::Text(int left, int top, std::u16string_view text, const ui::Font& font,
                          ui::SysColour colour) {
    if (!drawable) return;
    const auto& x = X();
    if (!draw) draw.reset(XftDrawCreate(x.display, drawable, x.visual, x.colormap));
    const std::string utf8 = base::ToUtf8(text);
    const XftFontNative& xft = XftFontOf(font);
    XftDrawStringUtf8(draw.get(), &XftColourOf(colour), xft.font.get(), left, top + xft.ascent,
                      reinterpret_cast<const FcChar8*>(utf8.data()), static_cast<int>(utf8.size()));
}

void DrawableCanvas::Draw(int left, int top, const ui::Image& image, base::Bounds clip) {
    const base::Bounds part = base::Intersection({left, top, image.Width(), image.Height()}, clip);
    if (part.Empty() || !drawable) return;
    const auto& pixmap = static_cast<const PixmapImage&>(image.GetNative()).pixmap;
    XCopyArea(X().display, pixmap.get(), drawable, gc.get(), part.left - left, part.top - top,
              static_cast<unsigned>(part.width), static_cast<unsigned>(part.height), part.left,
              part.top);
}

BufferCanvas::BufferCanvas(Drawable drawable)
    : Canvas(std::make_unique<DrawableCanvas>(drawable)) {}

}  // namespace x11
