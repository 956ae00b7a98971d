#include "ui/x11/PixelFormat.h"

#include <bit>
#include <cstring>

namespace x11 {

namespace {

std::uint32_t ReadPixel(const std::byte* at, int bytes, bool msbFirst) noexcept {
    std::uint32_t value = 0;
    for (int i = 0; i < bytes; ++i) {
        const auto byte = std::to_integer<std::uint32_t>(at[msbFirst ? i : bytes - 1 - i]);
        value = (value << 8) | byte;
    }
    return value;
}

// A channel by its mask, scaled to `bits` bits.
std::uint32_t Channel(std::uint32_t pixel, unsigned long mask, int bits) noexcept {
    if (!mask) return 0;
    const int shift = std::countr_zero(mask);
    const int width = std::popcount(mask);
    const std::uint32_t value = (pixel & static_cast<std::uint32_t>(mask)) >> shift;
    return width >= bits ? value >> (width - bits) : value << (bits - width);
}

}  // namespace

std::uint32_t Place(std::uint32_t value, unsigned long mask) noexcept {
    if (!mask) return 0;
    const int shift = std::countr_zero(mask);
    const int width = std::popcount(mask);
    const std::uint32_t scaled = width <= 8 ? value >> (8 - width) : value << (width - 8);
    return (scaled << shift) & static_cast<std::uint32_t>(mask);
}

PixelFormat FormatOf(const XImage& image) noexcept {
    return {image.bits_per_pixel, image.red_mask, image.green_mask, image.blue_mask,
            image.byte_order == MSBFirst};
}

bool Supported(const PixelFormat& format) noexcept {
    const bool size =
        format.bitsPerPixel == 16 || format.bitsPerPixel == 24 || format.bitsPerPixel == 32;
    return size && format.redMask && format.greenMask && format.blueMask;
}

std::uint16_t DibBitsPerPixel(const PixelFormat& format) noexcept {
    return static_cast<std::uint16_t>(format.bitsPerPixel);
}

void ToDibRow(const PixelFormat& format, const std::byte* from, int width, std::byte* to) noexcept {
    const auto count = static_cast<std::size_t>(width);
    const bool plain32 = format.bitsPerPixel == 32 && format.redMask == 0xFF0000 &&
                         format.greenMask == 0xFF00 && format.blueMask == 0xFF &&
                         !format.mostSignificantFirst;
    if (plain32) {
        // The usual case: B, G, R as they are; the fourth byte is undefined and must be 0, or
        // viewers take the picture for transparent.
        std::memcpy(to, from, count * 4);
        for (std::size_t i = 0; i < count; ++i) to[i * 4 + 3] = std::byte{0};
        return;
    }
    const int bytes = format.bitsPerPixel / 8;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t pixel = ReadPixel(from + i * static_cast<std::size_t>(bytes), bytes,
                                              format.mostSignificantFirst);
        if (format.bitsPerPixel == 16) {
            const std::uint32_t dib = (Channel(pixel, format.redMask, 5) << 10) |
                                      (Channel(pixel, format.greenMask, 5) << 5) |
                                      Channel(pixel, format.blueMask, 5);
            to[i * 2] = static_cast<std::byte>(dib & 0xFF);
            to[i * 2 + 1] = static_cast<std::byte>(dib >> 8);
        } else {
            std::byte* out = to + i * static_cast<std::size_t>(bytes);
            out[0] = static_cast<std::byte>(Channel(pixel, format.blueMask, 8));
            out[1] = static_cast<std::byte>(Channel(pixel, format.greenMask, 8));
            out[2] = static_cast<std::byte>(Channel(pixel, format.redMask, 8));
            if (bytes == 4) out[3] = std::byte{0};
        }
    }
}

void WriteRgb(const PixelFormat& format, std::uint32_t rgb, std::byte* to) noexcept {
    const std::uint32_t pixel = Place(rgb >> 16 & 0xFF, format.redMask) |
                                Place(rgb >> 8 & 0xFF, format.greenMask) |
                                Place(rgb & 0xFF, format.blueMask);
    const int bytes = format.bitsPerPixel / 8;
    for (int i = 0; i < bytes; ++i) {
        const int shift = 8 * (format.mostSignificantFirst ? bytes - 1 - i : i);
        to[i] = static_cast<std::byte>(pixel >> shift & 0xFF);
    }
}

}  // namespace x11
