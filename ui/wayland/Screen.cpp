/*
 * Picks the primary output from the client's list and derives from it a size in its own pixels, a
 * place on the desktop and a dpi. Each call reads the list afresh, so nothing here goes stale when
 * the outputs change.
 */
#include "ui/wayland/Screen.h"

#include <algorithm>
#include <cmath>

#include "ui/LayoutScale.h"
#include "ui/wayland/Client.h"

namespace wayland {

namespace {

OutputInfo Primary() {
    const auto& outputs = Client::Get().outputs();
    const auto origin = std::find_if(outputs.begin(), outputs.end(),
                                     [](const OutputInfo& o) { return o.x == 0 && o.y == 0; });
    if (origin != outputs.end()) return *origin;
    // With no outputs a default OutputInfo is returned, so callers need no check of their own.
    return outputs.empty() ? OutputInfo{} : outputs.front();
}

}  // namespace

PixelSize ScreenPixels() {
    const OutputInfo output = Primary();
    return TurnedSize(output.modeWidth, output.modeHeight, output.transform);
}

base::Bounds ScreenPlace() {
    const OutputInfo output = Primary();
    const PixelSize pixels = TurnedSize(output.modeWidth, output.modeHeight, output.transform);
    if (output.logicalWidth > 0 && output.logicalHeight > 0) {
        return {output.x, output.y, output.logicalWidth, output.logicalHeight};
    }
    // Without a logical size the pixels are divided by the whole scale: 3840 × 2160 at 2 gives
    // 1920 × 1080. The floor of 1 keeps a scale of 0 from dividing.
    const int scale = std::max(1, output.scale);
    return {output.x, output.y, pixels.width / scale, pixels.height / scale};
}

int PixelsPerInch() {
    return static_cast<int>(std::lround(ui::kDesignDpi * Client::Get().OutputScale()));
}

}  // namespace wayland
