// The primary screen's size in a Linux session. X's monitors are in the screen's own pixels, but
// under Wayland in the outputs' logical ones (an output at scale 2 is half its size there): there
// the output's own pixels count, as a picture of it has them.
#include "ui/linux/XSession.h"

#include "ui/wayland/CompositorScreen.h"
#include "ui/wayland/Session.h"
#include "ui/x11/PrimaryMonitor.h"

namespace ui {

namespace {

wayland::PixelSize PrimarySize() {
    if (wayland::WaylandSession()) {
        if (const auto pixels = wayland::OutputPixelsAt(x11::PrimaryMonitor())) return *pixels;
    }
    const base::Bounds monitor = x11::PrimaryMonitor();
    return {monitor.width, monitor.height};
}

}  // namespace

int XSessionScreenWidth() { return PrimarySize().width; }
int XSessionScreenHeight() { return PrimarySize().height; }

}  // namespace ui
