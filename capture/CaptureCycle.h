#pragma once
// Taking one screenshot: the screen onto the capture surface, the surface into a file.
#include <string>
#include <string_view>

#include "base/Geometry.h"
#include "ui/Bitmap.h"

namespace capture {

// Bytes converted and written at a time: the file never needs a second full-frame copy. The band
// is kept between shots, so it stays small beside the surface; a write of this size already costs
// next to nothing in system calls.
inline constexpr std::size_t kBandBytes = std::size_t{512} << 10;

// Readies the surface, the file writer's buffer and the screen's source for the shot to come
// (called at the key, while the window hides): the first shot then costs what later ones do, and
// a shot no more than what must wait for the screen. Nothing is allocated before the first key.
void PrepareShot(ui::Bitmap& surface);

// Copies the primary screen onto the destination box of the surface, stretched when the two sizes
// differ (the surface keeps the size of the first capture). Where the desktop hands the picture
// over only when asked, this first waits for its answer, running the event loop meanwhile.
void CopyScreen(ui::Bitmap& surface, base::Bounds destination);

// Writes the surface as a BMP file under name, or, when that file exists, under the first free
// "name (n)". Returns the name written. On failure, or should the program end during the write,
// nothing is left behind.
std::u16string SaveShot(const ui::Bitmap& surface, std::u16string_view name);

}  // namespace capture
