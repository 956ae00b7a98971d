/*
 * Finds which of the compositor's outputs lies in a given monitor's place, and serves screenshots
 * from copies of that output, with another screen source to fall back on. The two lookups open a
 * connection of their own for each call. The screen source keeps one ShotCopy: Prepare readies it,
 * Await takes a frame from it, and CopyOnto puts that frame on the surface. When Take gives no
 * frame, the same shot goes to the other source for both its waiting and its copying.
 */
#include "ui/wayland/CompositorScreen.h"

#include <chrono>
#include <utility>

#include "ui/pixels/SurfaceView.h"
#include "ui/wayland/Compositor.h"
#include "ui/wayland/MemoryBitmap.h"
#include "ui/wayland/ShotCopy.h"

namespace wayland {

namespace {

// The compositor copies a frame in milliseconds and asks nobody: past this it is stuck, and the
// other source gets its turn.
constexpr std::chrono::seconds kCompositorLimit{3};

}  // namespace

std::optional<DesktopOutputs> OutputsAt(base::Bounds monitor) {
    std::vector<OutputPlace> places;
    try {
        // The connection lasts only for this statement; the places come back by value and outlive
        // it. A timeout lands in the same catch, since CompositorSilent is a CopyFailed.
        places = Compositor(std::chrono::steady_clock::now() + kCompositorLimit).Outputs();
    } catch (const CopyFailed&) {
        return std::nullopt;
    }
    std::vector<base::Bounds> logical;
    logical.reserve(places.size());
    // Kept in the order of places, so the one chosen index fits both lists.
    for (const auto& place : places) logical.push_back(place.logical);
    const std::optional<std::size_t> primary = ChooseOutput(logical, monitor);
    if (!primary) return std::nullopt;
    return DesktopOutputs{std::move(places), std::move(logical), *primary};
}

std::optional<PixelSize> OutputPixelsAt(base::Bounds monitor) {
    const std::optional<DesktopOutputs> outputs = OutputsAt(monitor);
    if (!outputs) return std::nullopt;
    const PixelSize pixels = outputs->places[outputs->primary].pixels;
    // An output that announced no current mode still has its initial size of 0 by 0, which is no
    // screen size.
    if (pixels.width <= 0 || pixels.height <= 0) return std::nullopt;
    return pixels;
}

namespace {

class CompositorScreenSource final : public ui::ScreenSource {
public:
    CompositorScreenSource(std::function<base::Bounds()> monitor,
                           std::unique_ptr<ui::ScreenSource> otherwise)
        : monitor_(std::move(monitor)), otherwise_(std::move(otherwise)) {}

    // The connection, the output and its buffer are made at the key: the tick asks only for the
    // frame.
    void Prepare() override { copy_.Prepare(monitor_()); }

    void Await() override {
        frame_.reset();
        // Set again only at the end: if the other source throws while waiting, the next CopyOnto
        // waits anew instead of using a half-made shot.
        awaited_ = false;
        frame_ = copy_.Take(monitor_());
        if (!frame_) {
            otherwise_->Await();
        }
        awaited_ = true;
    }

    void CopyOnto(ui::Bitmap& surface, base::Bounds destination) override {
        if (!awaited_) Await();
        awaited_ = false;  // each picture serves one shot, whatever becomes of it
        if (!frame_) {
            otherwise_->CopyOnto(surface, destination);
            return;
        }
        CopiedFrame frame = std::move(*frame_);
        // A moved-from optional still counts as filled, so it is emptied here, before PutFrame can
        // throw.
        frame_.reset();
        PutFrame(std::move(frame), surface, destination);
    }

private:
    std::function<base::Bounds()> monitor_;
    ShotCopy copy_{[](Deadline deadline) { return std::make_unique<Compositor>(deadline); },
                   kCompositorLimit};
    std::unique_ptr<ui::ScreenSource> otherwise_;
    std::optional<CopiedFrame> frame_;
    bool awaited_ = false;
};

}  // namespace

std::unique_ptr<ui::ScreenSource> CompositorScreen(std::function<base::Bounds()> monitor,
                                                   std::unique_ptr<ui::ScreenSource> otherwise) {
    return std::make_unique<CompositorScreenSource>(std::move(monitor), std::move(otherwise));
}

}  // namespace wayland
