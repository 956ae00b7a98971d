#pragma once

namespace x11 {

// The dpi the desktop asks for: its Xft.dpi resource, read afresh, else the design's.
int PixelsPerInch();

}  // namespace x11
