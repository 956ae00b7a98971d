#pragma once
// The pictures and icons compiled into the program, by the names the Windows build gives them
// ("ARROWS", "MAINICON"…), decoded at run time.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace x11 {

// Decoded pixels, top row first, each 0xAARRGGBB with straight (not premultiplied) alpha.
struct Pixels {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> argb;
};

// The bytes of a resource; empty when the program holds none of that name.
std::span<const std::byte> ResourceBytes(std::string_view name);

// Decodes a JPEG or PNG. Throws base::Error naming `what` when the bytes are not a picture it
// can read.
Pixels DecodePicture(std::span<const std::byte> bytes, std::u16string_view what);

// Every size an icon resource ("MAINICON", "WINDOWICON") comes in, smallest first.
std::vector<Pixels> IconPictures(std::string_view name);

}  // namespace x11
