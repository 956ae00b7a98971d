#pragma once
// The capture surface as the compositor's client has it: the output's pixels in the program's
// memory, 32-bit XRGB, top row first. A frame the compositor copied that is its whole picture as
// it stands becomes its memory, rather than being copied into it.
#include <cstddef>

#include "base/Geometry.h"
#include "ui/linux/Backend.h"
#include "ui/wayland/SharedMemory.h"
#include "ui/wayland/ShotCopy.h"

namespace wayland {

class MemoryBitmap final : public ui::Bitmap::Native {
public:
    MemoryBitmap(int width, int height);
    pixels::SurfaceView View() const noexcept override;
    void Touch() override;
    // Takes the frame's memory as its own where the frame is the surface's picture pixel for
    // pixel (its size, 32-bit XRGB, upright, top row first): the frame is left holding what the
    // surface had. False, and nothing changed, for any other frame.
    bool Adopt(CopiedFrame& frame) noexcept;

private:
    Mapping memory_;
    int width_, height_;
    std::ptrdiff_t stride_;
};

// The frame as the surface's picture at the destination: taken as its memory where the surface
// can take it whole, else copied onto it (PlaceFrame). The memory the surface let go is freed
// once the program is back in its loop, not on the way to the shot's file.
void PutFrame(CopiedFrame frame, ui::Bitmap& surface, base::Bounds destination);

}  // namespace wayland
