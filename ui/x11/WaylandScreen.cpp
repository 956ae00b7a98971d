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

// The compositor's outputs and the one in the primary monitor's place; nothing where no
// compositor answers or none of its outputs is there.
struct Outputs {
    std::vector<wayland::OutputPlace> places;
    std::vector<base::Bounds> logical;  // of each of them
    std::size_t primary = 0;
};

std::optional<Outputs> PrimaryOutput() {
    std::vector<wayland::OutputPlace> places;
    try {
        places = wayland::Compositor(std::chrono::steady_clock::now() + kCompositorLimit).Outputs();
    } catch (const wayland::CopyFailed&) {
        return std::nullopt;
    }
    std::vector<base::Bounds> logical;
    logical.reserve(places.size());
    for (const auto& place : places) logical.push_back(place.logical);
    const std::optional<std::size_t> primary = wayland::ChooseOutput(logical, PrimaryMonitor());
    if (!primary) return std::nullopt;
    return Outputs{std::move(places), std::move(logical), *primary};
}

}  // namespace

std::optional<wayland::PixelSize> PrimaryOutputPixels() {
    const std::optional<Outputs> outputs = PrimaryOutput();
    if (!outputs) return std::nullopt;
    const wayland::PixelSize pixels = outputs->places[outputs->primary].pixels;
    if (pixels.width <= 0 || pixels.height <= 0) return std::nullopt;
    return pixels;
}

ScreenLayout DesktopLayout() {
    if (const std::optional<Outputs> outputs = PrimaryOutput()) {
        if (const auto layout = LayoutOf(outputs->logical, outputs->primary)) {
            return *layout;
        }
    }
    const auto& x = X();
    return {DisplayWidth(x.display, x.screen), DisplayHeight(x.display, x.screen),
            PrimaryMonitor()};
}

namespace {

class PortalScreenSource final : public ui::ScreenSource {
public:
    void Await() override {
        picture_.reset();
        const ScreenLayout layout = DesktopLayout();  // as the portal is asked
        const std::string uri = freedesktop::PortalScreenshotUri(kPortalLimit);
        const std::optional<std::string> path = freedesktop::LocalPathOfFileUri(uri);
        if (!path) {
            throw base::Error(base::Failure::ShotNotLocal, {base::FromUtf8(uri)});
        }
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
        frame_ = copy_.Take(monitor);
        if (!frame_) {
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
        const wayland::CopiedFrame frame = std::move(*frame_);
        frame_.reset();
        PlaceFrame(frame.view, surface.GetNative().image->Image(), destination);
    }

private:
    wayland::ShotCopy copy_{
        [](wayland::Deadline deadline) { return std::make_unique<wayland::Compositor>(deadline); },
        kCompositorLimit};
    PortalScreenSource portal_;
    std::optional<wayland::CopiedFrame> frame_;
    bool awaited_ = false;
};

}  // namespace

std::unique_ptr<ui::ScreenSource> PortalScreen() { return std::make_unique<PortalScreenSource>(); }

std::unique_ptr<ui::ScreenSource> WaylandScreen() {
    return std::make_unique<WaylandScreenSource>();
}

}  // namespace x11
