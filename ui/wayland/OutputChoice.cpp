#include "ui/wayland/OutputChoice.h"

#include <cstdlib>
#include <limits>

namespace wayland {

namespace {

// Xwayland's rounding of a logical size moves an edge by a pixel or two.
constexpr int kRounding = 2;

long long Distance(base::Bounds a, base::Bounds b) noexcept {
    const auto edge = [](long long p, long long q) { return std::llabs(p - q); };
    return edge(a.left, b.left) + edge(a.top, b.top) +
           edge(static_cast<long long>(a.left) + a.width,
                static_cast<long long>(b.left) + b.width) +
           edge(static_cast<long long>(a.top) + a.height, static_cast<long long>(b.top) + b.height);
}

bool Near(base::Bounds a, base::Bounds b) noexcept {
    const auto near = [](long long p, long long q) { return std::llabs(p - q) <= kRounding; };
    return near(a.left, b.left) && near(a.top, b.top) &&
           near(static_cast<long long>(a.left) + a.width,
                static_cast<long long>(b.left) + b.width) &&
           near(static_cast<long long>(a.top) + a.height, static_cast<long long>(b.top) + b.height);
}

}  // namespace

std::optional<std::size_t> ChooseOutput(std::span<const base::Bounds> outputs,
                                        base::Bounds monitor) {
    // Mirrored outputs share a place and show the same: the first will do.
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        if (Near(outputs[i], monitor)) return i;
    }
    // Xwayland rounds further at times (that 1092-wide output is 1088 wide to X): the output
    // nearest the monitor's place is still the one it stands for.
    std::optional<std::size_t> nearest;
    long long least = std::numeric_limits<long long>::max();
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        const long long distance = Distance(outputs[i], monitor);
        if (distance < least) {
            least = distance;
            nearest = i;
        }
    }
    return nearest;
}

PixelSize TurnedSize(int modeWidth, int modeHeight, std::int32_t transform) noexcept {
    // 90° and 270°, flipped or not, swap the sides.
    const bool turned = (transform & 1) != 0;
    return turned ? PixelSize{modeHeight, modeWidth} : PixelSize{modeWidth, modeHeight};
}

}  // namespace wayland
