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
#include "ui/wayland/Compositor.h"
#include "ui/wayland/ShotCopy.h"
#include "ui/x11/FramePicture.h"
#include "ui/x11/Native.h"
#include "ui/x11/PortalPicture.h"
#include "ui/x11/PrimaryMonitor.h"
#include "ui/x11/X11.h"

namespace x11 {

namespace {

// The desktop may ask the user the first time; past this nobody is answering.
constexpr std::chrono::seconds kPortalLimit{30};
// The compositor copies a frame in milliseconds and asks nobody: past this it is stuck, and the
// portal gets its turn.
constexpr std::chrono::seconds kCompositorLimit{3};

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

// The compositor's own copy of the primary monitor's output where it offers one (wlroots
// desktops); the portal's picture where it offers none, and for a shot whose copy it refused or
// failed.
class WaylandScreenSource final : public ui::ScreenSource {
public:
    // The connection, the output and its buffer are made at the key: the tick asks only for the
    // frame.
    void Prepare() override { copy_.Prepare(PrimaryMonitor()); }

    void Await() override {
        frame_.reset();
        awaited_ = false;
        const base::Bounds monitor = PrimaryMonitor();
        std::optional<wayland::CopiedFrame> copied = copy_.Take(monitor);
        if (copied) {
            frame_.emplace(Frame{std::move(*copied), monitor});
        } else {
            portal_.Await();
        }
        awaited_ = true;
    }

    void CopyOnto(ui::Bitmap& surface, base::Bounds destination) override {
        if (!awaited_) Await();
        awaited_ = false;  // each picture serves one shot, whatever becomes of it
        if (!frame_) {
            portal_.CopyOnto(surface, destination);
            return;
        }
        const Frame frame = std::move(*frame_);
        frame_.reset();
        PlaceFrame(frame.copied.view, frame.monitor, surface.GetNative().image->Image(),
                   destination);
    }

private:
    struct Frame {
        wayland::CopiedFrame copied;
        base::Bounds monitor;  // of the X screen, when copied
    };
    wayland::ShotCopy copy_{
        [](wayland::Deadline deadline) { return std::make_unique<wayland::Compositor>(deadline); },
        kCompositorLimit};
    PortalScreenSource portal_;
    std::optional<Frame> frame_;
    bool awaited_ = false;
};

}  // namespace

std::unique_ptr<ui::ScreenSource> PortalScreen() { return std::make_unique<PortalScreenSource>(); }

std::unique_ptr<ui::ScreenSource> WaylandScreen() {
    return std::make_unique<WaylandScreenSource>();
}

}  // namespace x11
