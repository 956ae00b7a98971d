#include "ui/x11/WaylandScreen.h"

#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "base/Error.h"
#include "ui/freedesktop/FileUri.h"
#include "ui/freedesktop/Portal.h"
#include "ui/freedesktop/PortalFile.h"
#include "ui/x11/Native.h"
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

namespace {

class PortalScreenSource final : public ui::ScreenSource {
public:
    void Await() override {
        picture_.reset();
        const std::string uri = freedesktop::PortalScreenshotUri(kPortalLimit);
        const std::optional<std::string> path = freedesktop::LocalPathOfFileUri(uri);
        if (!path) {
            throw base::Error(base::Failure::ShotNotLocal, {base::FromUtf8(uri)});
        }
        const auto& x = X();
        const ScreenLayout layout{DisplayWidth(x.display, x.screen),
                                  DisplayHeight(x.display, x.screen), PrimaryMonitor()};
        // Read, then gone at once: the shot is ours, and the user's picture folder is not the
        // place for it, whether it turns out readable or not. A file refused unread stays: it
        // may be anything of the user's the answer pointed at.
        picture_.emplace(
            Picture{freedesktop::TakePortalFile(*path, MostPortalPictureBytes(layout)), layout});
    }

    void CopyOnto(ui::Bitmap& surface, base::Bounds destination) override {
        if (!picture_) Await();
        // Each picture serves one shot, whatever becomes of it.
        const Picture picture = std::move(*picture_);
        picture_.reset();
        PlacePortalPicture(picture.png, picture.layout, picture.layout.monitor,
                           surface.GetNative().image->Image(), destination);
    }

private:
    struct Picture {
        std::vector<std::byte> png;
        ScreenLayout layout;  // of the screen when it was asked for
    };
    std::optional<Picture> picture_;
};

}  // namespace

std::unique_ptr<ui::ScreenSource> PortalScreen() { return std::make_unique<PortalScreenSource>(); }

}  // namespace x11
