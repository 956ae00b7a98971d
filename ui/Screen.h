#pragma once
// Each system supplies Width, Height and PixelsPerInch.
// On Linux they are written once in ui/linux/, each passed on to the backend of the session's
// window system (ui/linux/Backend.h).

namespace ui {

// The primary display, as the system metrics give it at the moment of the call.
struct Screen {
    static int Width();
    static int Height();
    static int PixelsPerInch();
};

}  // namespace ui
