#pragma once
// What the component layer's objects hold on the Win32 side.
#include <vector>

#include "ui/Bitmap.h"
#include "ui/Font.h"
#include "ui/Form.h"
#include "ui/Image.h"
#include "ui/WindowedControl.h"
#include "ui/win32/Win32.h"

namespace ui {

struct Font::Native {
    win32::OwnedFont font;
};

struct Image::Native {
    win32::OwnedBitmap bitmap;  // a top-down 32-bit DIB section
    int width = 0;
    int height = 0;
};

struct Bitmap::Native {
    win32::OwnedBitmap bitmap;  // compatible with the screen
    int width = 0;
    int height = 0;
    std::uint16_t bitsPerPixel = 0;
};

struct WindowedControl::Native {
    HWND window = nullptr;  // a child: its form's window destroys it
};

}  // namespace ui
