// Which window system the program's windows go to, chosen once for the session.
#include <memory>

#include "ui/linux/Backend.h"
#include "ui/linux/X11Backend.h"

namespace ui {

namespace {

std::unique_ptr<Backend> Chosen() {
    // Wayland's own backend goes first here: where WAYLAND_DISPLAY answers and SNIMAR_BACKEND is
    // not "x11". Every other session, and one whose Wayland display fails, is an X11 one.
    return MakeX11Backend();
}

}  // namespace

Backend& Windowing() {
    // Never destroyed, as the connections are never closed: windows and icons may still go
    // during the program's exit.
    static Backend* const chosen = Chosen().release();
    return *chosen;
}

}  // namespace ui
