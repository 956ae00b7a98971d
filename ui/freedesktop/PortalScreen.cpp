#include "ui/freedesktop/PortalScreen.h"

#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/Error.h"
#include "base/Text.h"
#include "ui/freedesktop/FileUri.h"
#include "ui/freedesktop/Portal.h"
#include "ui/freedesktop/PortalFile.h"
#include "ui/pixels/SurfaceView.h"

namespace freedesktop {

namespace {

// The desktop may ask the user the first time; past this nobody is answering.
constexpr std::chrono::seconds kPortalLimit{30};

class PortalScreenSource final : public ui::ScreenSource {
public:
    explicit PortalScreenSource(std::function<ScreenLayout()> layout)
        : layout_(std::move(layout)) {}

    void Await() override {
        picture_.reset();
        const ScreenLayout layout = layout_();  // as the portal is asked
        const std::string uri = PortalScreenshotUri(kPortalLimit);
        const std::optional<std::string> path = LocalPathOfFileUri(uri);
        if (!path) {
            throw base::Error(base::Failure::ShotNotLocal, {base::FromUtf8(uri)});
        }
        // Read, then gone at once: the shot is ours, and the user's picture folder is not the
        // place for it, whether it turns out readable or not. A file refused unread stays: it
        // may be anything of the user's the answer pointed at.
        picture_.emplace(Picture{TakePortalFile(*path, MostPortalPictureBytes(layout)), layout});
    }

    void CopyOnto(ui::Bitmap& surface, base::Bounds destination) override {
        if (!picture_) Await();
        // Each picture serves one shot, whatever becomes of it.
        const Picture picture = std::move(*picture_);
        picture_.reset();
        PlacePortalPicture(picture.png, picture.layout, picture.layout.monitor,
                           pixels::ViewOf(surface), destination);
    }

private:
    struct Picture {
        std::vector<std::byte> png;
        ScreenLayout layout;  // of the screen when it was asked for
    };
    std::function<ScreenLayout()> layout_;
    std::optional<Picture> picture_;
};

}  // namespace

std::unique_ptr<ui::ScreenSource> PortalScreen(std::function<ScreenLayout()> layout) {
    return std::make_unique<PortalScreenSource>(std::move(layout));
}

}  // namespace freedesktop
