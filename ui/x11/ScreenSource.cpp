#include "ui/ScreenSource.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "ui/Bitmap.h"
#include "ui/x11/Native.h"
#include "ui/x11/PrimaryMonitor.h"
#include "ui/x11/WaylandScreen.h"

namespace ui {

namespace {

// Nearest-pixel copy of the source onto the destination box of the target (both in the
// screen's format), clipped to the target.
void Stretch(const XImage& source, XImage& target, base::Bounds box) {
    const auto bytes = static_cast<std::ptrdiff_t>(target.bits_per_pixel / 8);
    const int x0 = std::max(box.left, 0), x1 = std::min(box.left + box.width, target.width);
    const int y0 = std::max(box.top, 0), y1 = std::min(box.top + box.height, target.height);
    for (int y = y0; y < y1; ++y) {
        const int sy =
            static_cast<int>(static_cast<long long>(y - box.top) * source.height / box.height);
        const char* from = source.data + static_cast<std::ptrdiff_t>(sy) * source.bytes_per_line;
        char* to = target.data + static_cast<std::ptrdiff_t>(y) * target.bytes_per_line;
        for (int x = x0; x < x1; ++x) {
            const int sx =
                static_cast<int>(static_cast<long long>(x - box.left) * source.width / box.width);
            std::memcpy(to + x * bytes, from + sx * bytes, static_cast<std::size_t>(bytes));
        }
    }
}

// The X server's own screen, read through shared memory where the server offers it.
class XScreen final : public ScreenSource {
public:
    void CopyOnto(Bitmap& surface, base::Bounds destination) override {
        if (destination.Empty()) return;
        // Screen coordinates start at the primary monitor, as on Windows.
        const base::Bounds monitor = x11::PrimaryMonitor();
        if (monitor.Empty()) return;
        x11::ScreenImage& image = *surface.GetNative().image;
        const XImage& pixels = image.Image();
        if (destination == base::Bounds{0, 0, pixels.width, pixels.height} &&
            monitor.width == pixels.width && monitor.height == pixels.height) {
            image.ReadScreen(monitor.left, monitor.top);  // the usual case: one copy, no scaling
            return;
        }
        x11::ScreenImage screen(monitor.width, monitor.height);
        screen.ReadScreen(monitor.left, monitor.top);
        Stretch(screen.Image(), image.Image(), destination);
    }
};

}  // namespace

ScreenSource& ScreenSource::OfSession() {
    // Under Wayland X shows only black: the compositor or the desktop's portal gives the picture
    // instead.
    static const std::unique_ptr<ScreenSource> source =
        x11::WaylandSession() ? x11::WaylandScreen() : std::make_unique<XScreen>();
    return *source;
}

}  // namespace ui
