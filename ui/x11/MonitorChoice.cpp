/*
 * Cuts the listed monitors to the screen in one pass, stopping at a visible primary and keeping
 * the first visible one as the fallback.
 */
#include "ui/x11/MonitorChoice.h"

#include <algorithm>
#include <optional>

namespace x11 {

namespace {

// A client may define a monitor anywhere, even past the screen's edge, where nothing can be read.
base::Bounds OnScreen(base::Bounds box, int width, int height) {
    // Taken in 64 bits because left + width can overflow an int. On a 1920-pixel-wide screen, a
    // box at -100 and 500 wide is cut to 0 and 400.
    const long long x0 = std::max<long long>(box.left, 0);
    const long long y0 = std::max<long long>(box.top, 0);
    const long long x1 = std::min<long long>(static_cast<long long>(box.left) + box.width, width);
    const long long y1 = std::min<long long>(static_cast<long long>(box.top) + box.height, height);
    if (x1 <= x0 || y1 <= y0) return {};
    return {static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1 - x0),
            static_cast<int>(y1 - y0)};
}

}  // namespace

base::Bounds ChoosePrimary(std::span<const Monitor> monitors, int width, int height) {
    std::optional<base::Bounds> first;
    for (const Monitor& monitor : monitors) {
        const base::Bounds box = OnScreen(monitor.box, width, height);
        // A box wholly off the screen comes back empty, so testing the width is enough.
        if (box.width <= 0) continue;
        if (monitor.primary) return box;
        if (!first) first = box;
    }
    return first.value_or(base::Bounds{0, 0, width, height});
}

}  // namespace x11
