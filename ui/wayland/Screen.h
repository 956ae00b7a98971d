#pragma once
// The screen as the compositor's client sees it: the primary output (the one at the desktop's
// origin, else the first), in its own pixels and in the desktop's logical ones.
#include "base/Geometry.h"
#include "ui/wayland/OutputChoice.h"

namespace wayland {

PixelSize ScreenPixels();
// Where the desktop lays the primary output out, as X's monitors would give it.
base::Bounds ScreenPlace();
// The dpi the windows are laid out for: the design's at scale 1, each scale step more.
int PixelsPerInch();

}  // namespace wayland
