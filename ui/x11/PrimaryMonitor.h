#pragma once
#include "base/Geometry.h"

namespace x11 {

// The primary RandR monitor's box on the X screen, read now: Windows' "screen" is that monitor,
// whose top-left corner is the origin of screen coordinates there. Under Xwayland the monitors are
// the desktop's outputs, so the portal's picture of the desktop is cut to the same box.
base::Bounds PrimaryMonitor();

}  // namespace x11
