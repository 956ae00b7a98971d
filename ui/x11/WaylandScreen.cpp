#include "ui/x11/WaylandScreen.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/Error.h"
#include "ui/freedesktop/FileUri.h"
#include "ui/freedesktop/Portal.h"
#include "ui/freedesktop/PortalFile.h"
#include "ui/x11/PortalPicture.h"
#include "ui/x11/PrimaryMonitor.h"
#include "ui/x11/X11.h"

namespace x11 {

namespace {

// The desktop may ask the user the first time; past this nobody is answering.
constexpr std::chrono::seconds kPortalLimit{30};

}  // namespace

bool IsWaylandSession(const char* waylandDisplay, const char* sessionType) noexcept {
    return (waylandDisplay && *waylandDisplay) ||
           (sessionType && std::strcmp(sessionType, "wayland") == 0);
}

bool WaylandSession() noexcept {
    return IsWaylandSession(std::getenv("WAYLAND_DISPLAY"), std::getenv("XDG_SESSION_TYPE"));
}

void ReadScreenThroughPortal(XImage& target, base::Bounds destination, base::Bounds box) {
    const std::string uri = freedesktop::PortalScreenshotUri(kPortalLimit);
    const std::optional<std::string> path = freedesktop::LocalPathOfFileUri(uri);
    if (!path) {
        throw base::Error(base::Failure::ShotNotLocal, {base::FromUtf8(uri)});
    }
    const auto& x = X();
    const ScreenLayout layout{DisplayWidth(x.display, x.screen), DisplayHeight(x.display, x.screen),
                              PrimaryMonitor()};
    // Read, then gone at once: the shot is ours, and the user's picture folder is not the place
    // for it, whether it turns out readable or not. A file refused unread stays: it may be
    // anything of the user's the answer pointed at.
    const std::vector<std::byte> png =
        freedesktop::TakePortalFile(*path, MostPortalPictureBytes(layout));
    PlacePortalPicture(png, layout, box, target, destination);
}

}  // namespace x11
