#include "ui/x11/Draw.h"

#include <map>
#include <string>

#include "base/Text.h"
#include "ui/x11/Native.h"

namespace x11 {

OffScreen::OffScreen(::Window window, int width, int height)
    : window_(window), width_(width), height_(height) {
    const auto& x = X();
    pixmap_.reset(XCreatePixmap(x.display, window, static_cast<unsigned>(width),
                                static_cast<unsigned>(height), static_cast<unsigned>(x.depth)));
    draw_.reset(XftDrawCreate(x.display, pixmap_.get(), x.visual, x.colormap));
}

void OffScreen::Show() const {
    const auto& x = X();
    XCopyArea(x.display, pixmap_.get(), window_, DefaultGC(x.display, x.screen), 0, 0,
              static_cast<unsigned>(width_), static_cast<unsigned>(height_), 0, 0);
}

const XftColor& Rgb(unsigned char red, unsigned char green, unsigned char blue) {
    static std::map<unsigned, XftColor> colours;
    const unsigned key = (unsigned{red} << 16) | (unsigned{green} << 8) | blue;
    auto found = colours.find(key);
    if (found == colours.end()) {
        const auto& x = X();
        const XRenderColor value{static_cast<unsigned short>(red * 257),
                                 static_cast<unsigned short>(green * 257),
                                 static_cast<unsigned short>(blue * 257), 0xFFFF};
        XftColor colour{};
        XftColorAllocValue(x.display, x.visual, x.colormap, &value, &colour);
        found = colours.emplace(key, colour).first;
    }
    return found->second;
}

void FillBox(XftDraw* draw, const XftColor& colour, base::Bounds box) {
    if (box.width <= 0 || box.height <= 0) return;
    XftDrawRect(draw, &colour, box.left, box.top, static_cast<unsigned>(box.width),
                static_cast<unsigned>(box.height));
}

void Frame(XftDraw* draw, const XftColor& colour, base::Bounds box) {
    FillBox(draw, colour, {box.left, box.top, box.width, 1});
    FillBox(draw, colour, {box.left, box.top + box.height - 1, box.width, 1});
    FillBox(draw, colour, {box.left, box.top, 1, box.height});
    FillBox(draw, colour, {box.left + box.width - 1, box.top, 1, box.height});
}

void DrawText(XftDraw* draw, const XftColor& colour, const ui::Font& font, int left, int top,
              std::u16string_view text) {
    const std::string utf8 = base::ToUtf8(text);
    const XftFontNative& xft = XftFontOf(font);
    XftDrawStringUtf8(draw, &colour, xft.font.get(), left, top + xft.ascent,
                      reinterpret_cast<const FcChar8*>(utf8.data()), static_cast<int>(utf8.size()));
}

}  // namespace x11
