/*
 * Converts pixels from a screen's format, given as a byte order and three colour masks, to BMP
 * rows, and 0xRRGGBB colours to that format. For a BMP row each pixel is read into a number, its
 * channels are taken out by mask and written blue first, with a short cut for the common 32-bit
 * layout. In the other direction RgbWriter works out each mask's shifts when it is built, and
 * writing a pixel then uses only those.
 */
#include "ui/pixels/PixelFormat.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace pixels {

namespace {

std::uint32_t ReadPixel(const std::byte* at, int bytes, bool msbFirst) noexcept {
    std::uint32_t value = 0;
    for (int i = 0; i < bytes; ++i) {
        // The most significant byte is taken first in either order: bytes 34 12, least significant
        // first, are read from the end and give 0x1234.
        const auto byte = std::to_integer<std::uint32_t>(at[msbFirst ? i : bytes - 1 - i]);
        value = (value << 8) | byte;
    }
    return value;
}

// A channel read by its mask and scaled to `bits` bits, its shifts worked out once per row.
class ChannelReader {
public:
    // At most one of the down and up shifts is non-zero. For the 5-6-5 green mask 0x07E0 and 5
    // bits, the shift is 5, down is 1 and up is 0, so a full 63 becomes 31. A zero mask has no
    // lowest set bit to count to, so its shift is set to 0 and the channel reads as 0.
    ChannelReader(unsigned long mask, int bits) noexcept
        : mask_(static_cast<std::uint32_t>(mask)),
          shift_(mask ? std::countr_zero(mask) : 0),
          down_(std::max(std::popcount(mask) - bits, 0)),
          up_(std::max(bits - std::popcount(mask), 0)) {}

    std::uint32_t operator()(std::uint32_t pixel) const noexcept {
        if (!mask_) return 0;
        return ((pixel & mask_) >> shift_) >> down_ << up_;
    }

private:
    std::uint32_t mask_;
    int shift_, down_, up_;
};

// 32-bit B, G, R, X pixels with the fourth byte cleared, four pixels a step: each step is one
// 16-byte load, mask and store once the compiler vectorises it (as it does at -O2).
void ClearFourthBytes(const std::byte* from, std::size_t count, std::byte* to) noexcept {
    // The fourth byte in memory is the word's highest on a little-endian machine and its lowest on
    // a big-endian one.
    constexpr std::uint32_t kColour =
        std::endian::native == std::endian::little ? 0x00FFFFFFu : 0xFFFFFF00u;
    std::size_t i = 0;
    for (; i + 4 <= count; i += 4) {
        std::uint32_t words[4];
        // Copied through memcpy because the row is plain bytes, with no promise that it is aligned
        // for 32-bit words.
        std::memcpy(words, from + i * 4, sizeof words);
        for (std::uint32_t& word : words) word &= kColour;
        std::memcpy(to + i * 4, words, sizeof words);
    }
    for (; i < count; ++i) {
        std::uint32_t word;
        std::memcpy(&word, from + i * 4, 4);
        word &= kColour;
        std::memcpy(to + i * 4, &word, 4);
    }
}

}  // namespace

// The width is the number of bits set, so the mask's bits must be contiguous. With mask 0x07E0 the
// width is 6 and the shift 5: 0xFF is cut to 0x3F and lands as 0x07E0.
std::uint32_t Place(std::uint32_t value, unsigned long mask) noexcept {
    if (!mask) return 0;
    const int shift = std::countr_zero(mask);
    const int width = std::popcount(mask);
    const std::uint32_t scaled = width <= 8 ? value >> (8 - width) : value << (width - 8);
    return (scaled << shift) & static_cast<std::uint32_t>(mask);
}

bool Supported(const PixelFormat& format) noexcept {
    const bool size =
        format.bitsPerPixel == 16 || format.bitsPerPixel == 24 || format.bitsPerPixel == 32;
    return size && format.redMask && format.greenMask && format.blueMask;
}

std::uint16_t DibBitsPerPixel(const PixelFormat& format) noexcept {
    return static_cast<std::uint16_t>(format.bitsPerPixel);
}

// Expects a format that Supported accepts, as neither the size nor the masks are checked here.
void ToDibRow(const PixelFormat& format, const std::byte* from, int width, std::byte* to) noexcept {
    const auto count = static_cast<std::size_t>(width);
    const bool plain32 = format.bitsPerPixel == 32 && format.redMask == 0xFF0000 &&
                         format.greenMask == 0xFF00 && format.blueMask == 0xFF &&
                         !format.mostSignificantFirst;
    if (plain32) {
        // The usual case: B, G, R as they are; the fourth byte is undefined and must be 0, or
        // viewers take the picture for transparent.
        ClearFourthBytes(from, count, to);
        return;
    }
    const int bytes = format.bitsPerPixel / 8;
    // A 16-bit BMP row has five bits for each channel, so the sixth green bit of a 5-6-5 screen is
    // dropped.
    const int bits = format.bitsPerPixel == 16 ? 5 : 8;
    const ChannelReader red(format.redMask, bits), green(format.greenMask, bits),
        blue(format.blueMask, bits);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t pixel = ReadPixel(from + i * static_cast<std::size_t>(bytes), bytes,
                                              format.mostSignificantFirst);
        if (format.bitsPerPixel == 16) {
            // White in 5-6-5, 0xFFFF, reads as 31, 31, 31 and gives 0x7FFF, stored as FF 7F.
            const std::uint32_t dib = red(pixel) << 10 | green(pixel) << 5 | blue(pixel);
            to[i * 2] = static_cast<std::byte>(dib & 0xFF);
            to[i * 2 + 1] = static_cast<std::byte>(dib >> 8);
        } else {
            std::byte* out = to + i * static_cast<std::size_t>(bytes);
            out[0] = static_cast<std::byte>(blue(pixel));
            out[1] = static_cast<std::byte>(green(pixel));
            out[2] = static_cast<std::byte>(red(pixel));
            if (bytes == 4) out[3] = std::byte{0};
        }
    }
}

void WriteRgb(const PixelFormat& format, std::uint32_t rgb, std::byte* to) noexcept {
    // Works out all three placements for a single pixel; a loop should keep one RgbWriter instead.
    RgbWriter(format).Write(rgb, to);
}

RgbWriter::Placement RgbWriter::PlacementOf(unsigned long mask) noexcept {
    if (!mask) return {};
    // For the mask 0xF800 the width is 5, so down is 3 and up is 11, and 0xFF becomes 0xF800. A
    // ten-bit mask 0x3FF00000 has nothing to cut: up is 2 + 20 = 22. The cap of 63 keeps the shift
    // defined for the 64-bit value it is applied to.
    const int width = std::popcount(mask);
    // As Place does: the value cut or widened to the mask's width, then moved under it.
    return {std::max(8 - width, 0), std::min(std::max(width - 8, 0) + std::countr_zero(mask), 63),
            static_cast<std::uint64_t>(mask) & 0xFFFFFFFFu};
}

RgbWriter::RgbWriter(const PixelFormat& format) noexcept
    : red_(PlacementOf(format.redMask)),
      green_(PlacementOf(format.greenMask)),
      blue_(PlacementOf(format.blueMask)),
      bytes_(format.bitsPerPixel / 8),
      msbFirst_(format.mostSignificantFirst),
      native32_(format.bitsPerPixel == 32 && format.redMask == 0xFF0000 &&
                format.greenMask == 0xFF00 && format.blueMask == 0xFF &&
                format.mostSignificantFirst == (std::endian::native == std::endian::big)) {}

void RgbWriter::Write(std::uint32_t rgb, std::byte* to) const noexcept {
    const std::uint32_t pixel = Pixel(rgb);
    for (int i = 0; i < bytes_; ++i) {
        // Shifting the number instead of copying its memory gives the same bytes on any machine:
        // the first of three is taken at shift 16 when the most significant goes first, else at 0.
        const int shift = 8 * (msbFirst_ ? bytes_ - 1 - i : i);
        to[i] = static_cast<std::byte>(pixel >> shift & 0xFF);
    }
}

}  // namespace pixels
