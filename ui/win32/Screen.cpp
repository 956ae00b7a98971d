#include "ui/Screen.h"

#include "ui/win32/Win32.h"

namespace ui {

int Screen::Width() { return ::GetSystemMetrics(SM_CXSCREEN); }
int Screen::Height() { return ::GetSystemMetrics(SM_CYSCREEN); }

int Screen::PixelsPerInch() {
    const auto screen = win32::ScreenDc();
    return ::GetDeviceCaps(screen.get(), LOGPIXELSY);
}

}  // namespace ui
