#pragma once
// The compositor's copy of the primary monitor's output turned into the capture surface as if X
// had read the screen, in the surface's pixel format: the output's own pixels one for one where
// the surface has the output's size, else stretched into it nearest pixel.
#include "base/Geometry.h"
#include "ui/pixels/SurfaceView.h"
#include "ui/wayland/Frame.h"

namespace wayland {

// Where the picture's pixel (x, y) lies in the frame's buffer, the picture being the frame
// turned upright by its transform (the buffer's sides swapped where it turns by a quarter).
struct BufferPixel {
    int x = 0;
    int y = 0;
    bool operator==(const BufferPixel&) const = default;
};
BufferPixel InBuffer(const FrameView& frame, int x, int y) noexcept;

// The frame, upright, onto the target's `destination` box, clipped to the target. Where the box
// has the picture's size it maps pixel for pixel.
void PlaceFrame(const FrameView& frame, const pixels::SurfaceView& target,
                base::Bounds destination);

}  // namespace wayland
