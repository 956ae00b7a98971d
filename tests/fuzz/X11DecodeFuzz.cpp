// Any bytes as a JPEG or PNG. Properties: one base::Error or a picture, nothing else thrown; a
// picture has a sane size and one pixel for each place, and a JPEG's pixels are all opaque.
#include <cstddef>
#include <cstdint>
#include <span>

#include "base/Error.h"
#include "tests/fuzz/FuzzCheck.h"
#include "ui/pixels/Decode.h"

namespace {}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto bytes = std::as_bytes(std::span(data, size));
    pixels::Pixels pixels;
    try {
        pixels = pixels::DecodePicture(bytes, u"проба");
    } catch (const base::Error&) {
        return 0;  // refused; anything else thrown escapes and is a finding
    }
    if (pixels.width < 1 || pixels.height < 1 || pixels.width > 16384 || pixels.height > 16384) {
        fuzz::Fail("a sane size");
    }
    if (pixels.argb.size() !=
        static_cast<std::size_t>(pixels.width) * static_cast<std::size_t>(pixels.height)) {
        fuzz::Fail("one pixel for each place");
    }
    if (size >= 2 && data[0] == 0xFF && data[1] == 0xD8) {
        for (const std::uint32_t pixel : pixels.argb) {
            if (pixel >> 24 != 0xFF) fuzz::Fail("a JPEG is opaque");
        }
    }
    return 0;
}
