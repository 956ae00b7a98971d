// The probe's icon (a test picture) until the program's own resources are built on Linux: weak, so
// the real one takes its place once it is linked in.
#include <cmath>
#include <cstdint>

#include "ui/x11/Resources.h"

namespace x11 {

namespace {

// An opaque red disc on transparency, with a soft edge: what a test sees drawn and blended.
Pixels Disc(int size) {
    Pixels picture{size, size, {}};
    const double centre = size / 2.0, radius = size / 2.0 - 1;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const double dx = x + 0.5 - centre, dy = y + 0.5 - centre;
            const double inside = radius + 0.5 - std::sqrt(dx * dx + dy * dy);
            const double cover = inside >= 1 ? 1 : inside <= 0 ? 0 : inside;
            const auto alpha = static_cast<std::uint32_t>(std::lround(cover * 255));
            picture.argb.push_back(alpha << 24 | 0xE02020u);
        }
    }
    return picture;
}

}  // namespace

[[gnu::weak]] std::vector<Pixels> IconPictures(std::string_view) { return {Disc(16), Disc(32)}; }

// The probe shows no pictures: these only let it link.
[[gnu::weak]] std::span<const std::byte> ResourceBytes(std::string_view) { return {}; }
[[gnu::weak]] Pixels DecodePicture(std::span<const std::byte>, std::u16string_view) { return {}; }

}  // namespace x11
