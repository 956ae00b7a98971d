/*
 * Checks a bitmap format, computes its sizes in 64 bits and writes headers, colour table and pixel
 * rows to a sink. WriteBmp starts with BmpHeaders, which goes through BmpFileSize to Validate, so
 * a rejected format throws before a byte is written or the row size is used as a divisor. The rows
 * are then pulled from the RowSource band by band into one reused buffer, and each band goes to
 * the sink before the next is read.
 */
#include "capture/Bmp.h"

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "base/Error.h"
#include "base/Text.h"

namespace capture {

namespace {

constexpr std::uint64_t kMaxFileSize = std::numeric_limits<std::uint32_t>::max();

void Validate(const BmpFormat& format) {
    if (format.width <= 0 || format.height <= 0) {
        throw base::Error(base::Failure::BmpEmpty);
    }
    const std::uint16_t bits = format.bitsPerPixel;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) {
        throw base::Error(base::Failure::BmpDepthUnsupported,
                          {base::FromUtf8(std::to_string(bits))});
    }
    // 1 bit allows 2 colours, 4 bits 16 and 8 bits 256. Above 8 bits the limit is 0, so a format
    // with a colour table is refused. A table shorter than the limit is accepted.
    const std::uint32_t maxColours = bits <= 8 ? (1u << bits) : 0u;
    if (format.colourCount > maxColours) {
        throw base::Error(base::Failure::BmpColourTableMismatch);
    }
}

// Shifting takes the low byte first on any machine: 0x1234 is stored as 34 12.
void Put16(std::span<std::byte> to, std::size_t offset, std::uint16_t value) {
    for (std::size_t i = 0; i < 2; ++i) {
        to[offset + i] = static_cast<std::byte>((value >> (8 * i)) & 0xFFu);
    }
}

void Put32(std::span<std::byte> to, std::size_t offset, std::uint32_t value) {
    for (std::size_t i = 0; i < 4; ++i) {
        to[offset + i] = static_cast<std::byte>((value >> (8 * i)) & 0xFFu);
    }
}

// Signed fields are stored in two's complement.
void PutSigned32(std::span<std::byte> to, std::size_t offset, std::int32_t value) {
    Put32(to, offset, static_cast<std::uint32_t>(value));
}

std::uint64_t ColourTableSize(const BmpFormat& format) {
    return 4 * static_cast<std::uint64_t>(format.colourCount);
}

}  // namespace

std::size_t BmpRowSize(std::int32_t width, std::uint16_t bitsPerPixel) {
    if (width <= 0) {
        return 0;
    }
    // At most 2^31 * 2^16 bits: no overflow in 64 bits.
    const std::uint64_t bits = static_cast<std::uint64_t>(width) * bitsPerPixel;
    // Rounds up to whole 32-bit words: 3 pixels of 24 bits are 72 bits, (72 + 31) / 32 = 3 words,
    // so 12 bytes a row.
    return static_cast<std::size_t>((bits + 31) / 32 * 4);
}

std::uint64_t BmpFileSize(const BmpFormat& format) {
    Validate(format);
    // Validated, the largest possible value (2^33 bytes a row, 2^31 rows) still fits in 64 bits.
    const std::uint64_t pixels =
        static_cast<std::uint64_t>(BmpRowSize(format.width, format.bitsPerPixel)) *
        static_cast<std::uint64_t>(format.height);
    return kBmpHeadersSize + ColourTableSize(format) + pixels;
}

std::array<std::byte, kBmpHeadersSize> BmpHeaders(const BmpFormat& format) {
    const std::uint64_t fileSize = BmpFileSize(format);
    if (fileSize > kMaxFileSize) {
        throw base::Error(base::Failure::BmpTooLarge);
    }
    const auto offset = static_cast<std::uint32_t>(kBmpHeadersSize + ColourTableSize(format));
    // The limit check above keeps these casts lossless. A 3 by 2 image at 24 bits has a file size
    // of 78 and an offset of 54, which leaves 24 bytes of pixels.
    const auto imageSize = static_cast<std::uint32_t>(fileSize) - offset;

    std::array<std::byte, kBmpHeadersSize> headers{};
    const std::span<std::byte> out(headers);
    // File header.
    out[0] = static_cast<std::byte>('B');
    out[1] = static_cast<std::byte>('M');
    Put32(out, 2, static_cast<std::uint32_t>(fileSize));
    Put16(out, 6, 0);
    Put16(out, 8, 0);
    Put32(out, 10, offset);
    // Info header.
    Put32(out, 14, 40);
    PutSigned32(out, 18, format.width);
    PutSigned32(out, 22, format.height);
    Put16(out, 26, 1);  // planes
    Put16(out, 28, format.bitsPerPixel);
    Put32(out, 30, 0);  // BI_RGB: uncompressed
    Put32(out, 34, imageSize);
    PutSigned32(out, 38, 0);  // pixels per metre: unknown
    PutSigned32(out, 42, 0);
    Put32(out, 46, format.colourCount);
    Put32(out, 50, 0);  // all colours important
    return headers;
}

std::size_t BandSize(const BmpFormat& format, std::size_t bandBytes) {
    const std::size_t rowSize = BmpRowSize(format.width, format.bitsPerPixel);
    if (rowSize == 0 || format.height <= 0) return 0;
    const auto height = static_cast<std::size_t>(format.height);
    // At least one row, even when bandBytes is smaller than a row, so that the loop in WriteBmp
    // advances. With 12-byte rows, 100 bytes and height 5, 100 / 12 gives 8, limited to 5 rows: 60
    // bytes.
    return std::min(height, std::max<std::size_t>(1, bandBytes / rowSize)) * rowSize;
}

void WriteBmp(const BmpFormat& format, std::span<const std::byte> colourTable, RowSource& rows,
              base::ByteSink& sink, std::size_t bandBytes) {
    BandBuffer band;
    WriteBmp(format, colourTable, rows, sink, bandBytes, band);
}

void WriteBmp(const BmpFormat& format, std::span<const std::byte> colourTable, RowSource& rows,
              base::ByteSink& sink, std::size_t bandBytes, BandBuffer& band) {
    const auto headers = BmpHeaders(format);
    // The pixel offset already computed in the headers counts on exactly this many table bytes;
    // any other length would shift the pixels.
    if (colourTable.size() != ColourTableSize(format)) {
        throw base::Error(base::Failure::BmpColourTableMismatch);
    }
    const std::size_t rowSize = BmpRowSize(format.width, format.bitsPerPixel);
    const auto height = static_cast<std::size_t>(format.height);
    const std::size_t bandSize = BandSize(format, bandBytes);
    const std::size_t rowsPerBand = bandSize / rowSize;
    // A larger band left by an earlier file stays as it is; the loop uses only its front part.
    if (band.size() < bandSize) band.resize(bandSize);

    base::WriteAll(sink, headers);
    base::WriteAll(sink, colourTable);
    for (std::size_t first = 0; first < height; first += rowsPerBand) {
        // The last band may be shorter: 10 rows in bands of 4 go out as 4, 4 and 2.
        const std::size_t count = std::min(rowsPerBand, height - first);
        const std::span<std::byte> part = std::span(band).first(count * rowSize);
        rows.ReadRows(static_cast<std::int32_t>(first), static_cast<std::int32_t>(count), part);
        base::WriteAll(sink, part);
    }
}

}  // namespace capture
