#pragma once
// The pictures and icons compiled into the program, by the names the Windows build gives them
// ("ARROWS", "MAINICON"…), decoded at run time.
#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

#include "ui/pixels/Pixels.h"

namespace pixels {

// The bytes of a resource; empty when the program holds none of that name.
std::span<const std::byte> ResourceBytes(std::string_view name);

// The largest picture DecodePicture reads. A header that claims more is damage (or malice), and is
// refused before a buffer is allocated for it. The default is far beyond any picture the program
// holds.
struct PictureLimit {
    int side = 16384;
    long long pixels = 8192LL * 8192;
};

// Decodes a JPEG or PNG. Throws base::Error naming `what` when the bytes are not a picture it
// can read, or one larger than `limit`.
Pixels DecodePicture(std::span<const std::byte> bytes, std::u16string_view what,
                     PictureLimit limit = {});

// Every size an icon resource ("MAINICON", "WINDOWICON") comes in, smallest first.
std::vector<Pixels> IconPictures(std::string_view name);

}  // namespace pixels
