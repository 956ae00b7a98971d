#pragma once
// Writing a Windows BMP file (bottom-up, uncompressed). The headers are written field by field in
// little-endian order, so the result does not depend on the compiler's struct layout or the
// machine's byte order. The pixels are streamed in bands through one bounded buffer: the whole
// image is never held twice in memory.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "base/ByteSink.h"

namespace capture {

struct BmpFormat {
    std::int32_t width;
    std::int32_t height;         // positive: the bottom row comes first in the file
    std::uint16_t bitsPerPixel;  // 1, 4, 8, 16, 24 or 32
    std::uint32_t colourCount;   // entries of the colour table; 0 above 8 bits per pixel
};

inline constexpr std::size_t kBmpHeadersSize = 54;

// Bytes of one pixel row, padded to a multiple of 4; 0 for a width <= 0.
std::size_t BmpRowSize(std::int32_t width, std::uint16_t bitsPerPixel);

// Throws base::Error for a format that cannot be written (empty image, unsupported depth, colour
// table that does not fit the depth). The size itself is reported even when it is too large.
std::uint64_t BmpFileSize(const BmpFormat& format);

// The 14-byte file header and the 40-byte info header. Throws base::Error as BmpFileSize does, and
// when the file would not fit the 32-bit size field.
std::array<std::byte, kBmpHeadersSize> BmpHeaders(const BmpFormat& format);

// Where the pixels come from.
class RowSource {
public:
    virtual ~RowSource() = default;
    // Fills `into` with `count` rows of BmpRowSize bytes each (padding included), bottom-up, the
    // row `firstRowFromBottom` first.
    virtual void ReadRows(std::int32_t firstRowFromBottom, std::int32_t count,
                          std::span<std::byte> into) = 0;
};

// The room one band of rows is converted in. A caller that writes file after file keeps one, so
// that no file allocates it anew: it grows when a file needs a larger band, and never shrinks.
using BandBuffer = std::vector<std::byte>;

// The bytes of the band WriteBmp uses for this format: as many whole rows as fit in bandBytes (at
// least one row), no more than the image has.
std::size_t BandSize(const BmpFormat& format, std::size_t bandBytes);

// Writes headers, colour table (4 * colourCount bytes: B, G, R, 0) and the rows, bottom row first,
// in bands of BandSize bytes converted in `band`.
void WriteBmp(const BmpFormat& format, std::span<const std::byte> colourTable, RowSource& rows,
              base::ByteSink& sink, std::size_t bandBytes, BandBuffer& band);

// The same with a band of its own, for a single file.
void WriteBmp(const BmpFormat& format, std::span<const std::byte> colourTable, RowSource& rows,
              base::ByteSink& sink, std::size_t bandBytes);

}  // namespace capture
