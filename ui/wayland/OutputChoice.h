#pragma once
// Which of the compositor's outputs is the X screen's primary monitor: Xwayland lays its RandR
// monitors out as the compositor lays out the outputs, so the one in its place is it. Xwayland
// rounds a scaled output's logical size its own way (a 1366 × 768 output at 1.25 is 1092 wide to
// the compositor, a 1088-wide monitor to X), so the place need not match to the pixel.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "base/Geometry.h"

namespace wayland {

// The first output whose every edge lies within two pixels of the monitor's, else the one
// nearest its place (the least distance of the four edges summed, the first of equals); nothing
// where there is no output.
std::optional<std::size_t> ChooseOutput(std::span<const base::Bounds> outputs,
                                        base::Bounds monitor);

// An output's size in its own pixels, what a picture of it has: its mode, turned by a quarter
// where its wl_output transform turns it so.
struct PixelSize {
    int width = 0;
    int height = 0;
    bool operator==(const PixelSize&) const = default;
};
PixelSize TurnedSize(int modeWidth, int modeHeight, std::int32_t transform) noexcept;

// An output as the compositor describes it: where the desktop lays it out (xdg-output, the
// place Xwayland gives its monitor), and its size in its own pixels.
struct OutputPlace {
    base::Bounds logical;
    PixelSize pixels;
};

}  // namespace wayland
