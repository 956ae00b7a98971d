#pragma once
// Drawing what the system draws on Windows (buttons, edits, the error box) with Xft.
#include <X11/Xft/Xft.h>

#include <string_view>

#include "base/Geometry.h"
#include "ui/Font.h"

namespace x11 {

// A colour by its red, green and blue, kept for the process.
const XftColor& Rgb(unsigned char red, unsigned char green, unsigned char blue);

void FillBox(XftDraw* draw, const XftColor& colour, base::Bounds box);
// A one-pixel frame just inside the box.
void Frame(XftDraw* draw, const XftColor& colour, base::Bounds box);
void DrawText(XftDraw* draw, const XftColor& colour, const ui::Font& font, int left, int top,
              std::u16string_view text);

}  // namespace x11
