#pragma once
// Each system supplies Width, Height and PixelsPerInch.

namespace ui {

// The primary display, as the system metrics give it at the moment of the call.
struct Screen {
    static int Width();
    static int Height();
    static int PixelsPerInch();
};

}  // namespace ui
