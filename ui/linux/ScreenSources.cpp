// Where a Linux session's screenshots come from: the X server's screen in an X session; on a
// Wayland desktop, where X shows only black, the compositor's copy, else the portal's picture.
#include "ui/linux/XSession.h"

#include <memory>

#include "ui/freedesktop/PortalPicture.h"
#include "ui/freedesktop/PortalScreen.h"
#include "ui/wayland/CompositorScreen.h"
#include "ui/wayland/Session.h"
#include "ui/x11/PrimaryMonitor.h"
#include "ui/x11/ScreenSource.h"
#include "ui/x11/X11.h"

namespace ui {

namespace {

// Where the primary monitor's output lies in the desktop's layout of its outputs, as the
// compositor lays them out; X's own layout of its monitors where the compositor does not tell.
freedesktop::ScreenLayout DesktopLayout() {
    if (const auto outputs = wayland::OutputsAt(x11::PrimaryMonitor())) {
        if (const auto layout = freedesktop::LayoutOf(outputs->logical, outputs->primary)) {
            return *layout;
        }
    }
    const auto& x = x11::X();
    return {DisplayWidth(x.display, x.screen), DisplayHeight(x.display, x.screen),
            x11::PrimaryMonitor()};
}

}  // namespace

std::unique_ptr<ScreenSource> XSessionScreen() {
    if (!wayland::WaylandSession()) return x11::XScreen();
    return wayland::CompositorScreen(x11::PrimaryMonitor, freedesktop::PortalScreen(DesktopLayout));
}

}  // namespace ui
