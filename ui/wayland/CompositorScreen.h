#pragma once
// The screen of a Wayland desktop as its compositor copies it, where an X client (under
// Xwayland) sees only black. The outputs are found by the primary monitor's place, which the
// window system's side gives (Xwayland's RandR monitor).
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "base/Geometry.h"
#include "ui/ScreenSource.h"
#include "ui/wayland/OutputChoice.h"

namespace wayland {

// The compositor's outputs and the one in the monitor's place.
struct DesktopOutputs {
    std::vector<OutputPlace> places;
    std::vector<base::Bounds> logical;  // of each of them
    std::size_t primary = 0;
};

// Asked of the compositor now; nothing where none answers or none of its outputs lies in the
// monitor's place.
std::optional<DesktopOutputs> OutputsAt(base::Bounds monitor);

// The output in the monitor's place, in its own pixels (its mode, turned as it is shown): the
// screen's size on a Wayland desktop, where X's monitors have the outputs' logical sizes.
// Asked of the compositor now; nothing where none answers or none lies in the monitor's place.
std::optional<PixelSize> OutputPixelsAt(base::Bounds monitor);

// The compositor's copy of the output in the primary monitor's place (`monitor` reads it, at
// the key and at the tick) where it offers ext-image-copy-capture or wlr-screencopy; `otherwise`
// where it offers neither, and for a shot whose copy it refused or failed.
std::unique_ptr<ui::ScreenSource> CompositorScreen(std::function<base::Bounds()> monitor,
                                                   std::unique_ptr<ui::ScreenSource> otherwise);

}  // namespace wayland
