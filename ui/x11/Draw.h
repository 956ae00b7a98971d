#pragma once
// Drawing what the system draws on Windows (buttons, edits, the error box) with Xft.
#include <X11/Xft/Xft.h>

#include <string_view>

#include "base/Geometry.h"
#include "ui/Font.h"
#include "ui/x11/X11.h"

namespace x11 {

inline void DestroyXftDraw(XftDraw* draw) noexcept { XftDrawDestroy(draw); }
using OwnedXftDraw = base::Owned<XftDraw*, DestroyXftDraw>;

// A window's picture drawn off screen first, then shown at once: nothing drawn over something
// else flickers.
class OffScreen {
public:
    OffScreen(::Window window, int width, int height);
    OffScreen(const OffScreen&) = delete;
    OffScreen& operator=(const OffScreen&) = delete;

    Drawable Target() const noexcept { return pixmap_.get(); }
    XftDraw* Draw() const noexcept { return draw_.get(); }
    // Copies the picture onto the window.
    void Show() const;

private:
    ::Window window_;
    int width_, height_;
    OwnedPixmap pixmap_;
    OwnedXftDraw draw_;
};

// A colour by its red, green and blue, kept for the process.
const XftColor& Rgb(unsigned char red, unsigned char green, unsigned char blue);

void FillBox(XftDraw* draw, const XftColor& colour, base::Bounds box);
// A one-pixel frame just inside the box.
void Frame(XftDraw* draw, const XftColor& colour, base::Bounds box);
void DrawText(XftDraw* draw, const XftColor& colour, const ui::Font& font, int left, int top,
              std::u16string_view text);

}  // namespace x11
