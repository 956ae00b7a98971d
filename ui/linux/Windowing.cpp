// Which window system the program's windows go to, chosen once for the session.
#include <cstdlib>
#include <cstring>
#include <memory>

#include "base/Error.h"
#include "ui/linux/Backend.h"
#include "ui/linux/WaylandBackend.h"
#include "ui/linux/X11Backend.h"

namespace ui {

namespace {

bool WaylandWanted() noexcept {
    const char* display = std::getenv("WAYLAND_DISPLAY");
    const char* asked = std::getenv("SNIMAR_BACKEND");
    return display && *display && !(asked && std::strcmp(asked, "x11") == 0);
}

std::unique_ptr<Backend> Chosen() {
    // The compositor's own client where WAYLAND_DISPLAY answers and SNIMAR_BACKEND does not ask
    // for X11. Every other session, and one whose Wayland display fails, is an X11 one, without
    // a word.
    if (WaylandWanted()) {
        try {
            return WaylandBackend();
        } catch (const base::Error&) {
        }
    }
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
