#pragma once
// The compositor's copy of the primary monitor's output turned into the capture surface as if X
// had read the screen: stretched by the portal picture's rules, in the surface's pixel format.
#include <X11/Xlib.h>

#include "base/Geometry.h"
#include "ui/wayland/Frame.h"

namespace x11 {

// The frame, a picture of the whole `monitor` (its size on the X screen), onto the target's
// `destination` box, clipped to the target. At the monitor's size it maps pixel for pixel.
void PlaceFrame(const wayland::FrameView& frame, base::Bounds monitor, XImage& target,
                base::Bounds destination);

}  // namespace x11
