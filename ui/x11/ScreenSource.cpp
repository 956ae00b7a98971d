#include "ui/x11/ScreenSource.h"

#include <cstring>

#include "ui/Bitmap.h"
#include "ui/pixels/Stretch.h"
#include "ui/x11/Native.h"
#include "ui/x11/PrimaryMonitor.h"

namespace x11 {

namespace {

// Nearest-pixel copy of the source onto the destination box of the target, both in the
// screen's format.
void Stretch(const pixels::SurfaceView& source, const pixels::SurfaceView& target,
             base::Bounds destination) {
    const auto bytes = static_cast<std::size_t>(target.BytesPerPixel());
    const auto write = [&](const pixels::StretchRow& row) {
        const std::byte* from = source.Row(row.from);
        std::byte* to = row.to;
        for (const int column : row.columns) {
            std::memcpy(to, from + static_cast<std::size_t>(column) * bytes, bytes);
            to += bytes;
        }
    };
    pixels::Stretch({0, 0, source.width, source.height}, target, destination, write);
}

// The X server's own screen, read through shared memory where the server offers it.
class XScreenSource final : public ui::ScreenSource {
public:
    void CopyOnto(ui::Bitmap& surface, base::Bounds destination) override {
        if (destination.Empty()) return;
        // Screen coordinates start at the primary monitor, as on Windows.
        const base::Bounds monitor = PrimaryMonitor();
        if (monitor.Empty()) return;
        ScreenImage& image = ScreenImageOf(surface);
        const XImage& pixels = image.Image();
        if (destination == base::Bounds{0, 0, pixels.width, pixels.height} &&
            monitor.width == pixels.width && monitor.height == pixels.height) {
            image.ReadScreen(monitor.left, monitor.top);  // the usual case: one copy, no scaling
            return;
        }
        ScreenImage screen(monitor.width, monitor.height);
        screen.ReadScreen(monitor.left, monitor.top);
        Stretch(screen.View(), image.View(), destination);
    }
};

}  // namespace

std::unique_ptr<ui::ScreenSource> XScreen() { return std::make_unique<XScreenSource>(); }

}  // namespace x11
