#pragma once
// The portal's screenshot, a PNG of the Wayland desktop, turned into the capture surface as if
// X had read the screen: the same box of the screen, stretched the same way, in the surface's own
// pixel format.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "base/Geometry.h"
#include "ui/pixels/Decode.h"
#include "ui/pixels/SurfaceView.h"

namespace freedesktop {

// Where the primary monitor lies on the whole desktop the portal pictures: the X screen and its
// monitor (Xwayland's spans every output), or the compositor's layout of its outputs.
struct ScreenLayout {
    int rootWidth = 0;
    int rootHeight = 0;
    base::Bounds monitor;
};

// The desktop's outputs (their boxes in the compositor's layout) as one screen: the box that
// holds them all, and the primary one's place in it. Nothing where the primary one has no size.
std::optional<ScreenLayout> LayoutOf(std::span<const base::Bounds> outputs, std::size_t primary);

// The box of a width × height picture that shows `box` of the screen (root coordinates), in the
// picture's own pixels. The picture is of the primary monitor alone when it has that size; of the
// whole screen, maybe at another scale (the outputs' own), when it has the screen's shape;
// otherwise nothing says which part is which, and the whole picture is taken.
base::Bounds PictureBox(int width, int height, const ScreenLayout& layout, base::Bounds box);

// Nearest-pixel copy of the picture's `from` box onto the target's `destination` box, clipped to
// the target, in the target's pixel format. Transparent parts show black, as an empty screen.
void StretchPicture(const pixels::Pixels& picture, base::Bounds from,
                    const pixels::SurfaceView& target, base::Bounds destination);

// The most bytes a PNG of the largest picture PlacePortalPicture accepts for this layout can take:
// a file longer than that is no picture of this screen, and is not read.
std::uint64_t MostPortalPictureBytes(const ScreenLayout& layout);

// The portal's PNG onto the target's `destination`, showing the X screen's `box`.
void PlacePortalPicture(std::span<const std::byte> png, const ScreenLayout& layout,
                        base::Bounds box, const pixels::SurfaceView& target,
                        base::Bounds destination);

}  // namespace freedesktop
