#pragma once
// Which part of the X screen is Windows' "screen" (its primary display): chosen from the monitors
// the server lists, apart from any display, so that every rule of the choice can be tried alone.
#include <span>

#include "base/Geometry.h"

namespace x11 {

// A monitor as RandR lists it: its box on the X screen, and whether it is the primary one.
struct Monitor {
    base::Bounds box;
    bool primary = false;
};

// The primary monitor, else the first one, cut to the width × height screen; a monitor that shows
// nothing of the screen does not count. With none left, the whole screen.
base::Bounds ChoosePrimary(std::span<const Monitor> monitors, int width, int height);

}  // namespace x11
