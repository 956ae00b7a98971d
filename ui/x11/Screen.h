#pragma once
#include "base/Geometry.h"

namespace x11 {

// The primary monitor's box on the X screen, read now: Windows' "screen" is that monitor, whose
// top-left corner is the origin of screen coordinates there.
base::Bounds PrimaryMonitor();

}  // namespace x11
