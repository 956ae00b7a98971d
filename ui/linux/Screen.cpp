// A Linux session's screen: its figures and its shots' source, as the session's window system
// tells them.
#include "ui/Screen.h"

#include <memory>

#include "ui/ScreenSource.h"
#include "ui/linux/Backend.h"

namespace ui {

int Screen::Width() { return Windowing().ScreenWidth(); }
int Screen::Height() { return Windowing().ScreenHeight(); }
int Screen::PixelsPerInch() { return Windowing().PixelsPerInch(); }

ScreenSource& ScreenSource::OfSession() {
    static const std::unique_ptr<ScreenSource> source = Windowing().SessionScreen();
    return *source;
}

}  // namespace ui
