#pragma once
#include "base/Geometry.h"
#include "ui/x11/X11.h"

namespace x11 {

// The primary RandR monitor's box on the X screen, read now: Windows' "screen" is that monitor,
// whose top-left corner is the origin of screen coordinates there. Under Xwayland the monitors are
// the desktop's outputs, so the portal's picture of the desktop is cut to the same box.
base::Bounds PrimaryMonitor();

// Keeps Xlib's size of the X screen (DisplayWidth, DisplayHeight) the size of the moment as RandR
// reports changes; once, as the connection opens.
void FollowScreenSize(const Connection& x);

}  // namespace x11
