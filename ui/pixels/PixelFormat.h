#pragma once
// A screen's pixel format and its rows turned into the rows of a BMP file: what a display server
// hands out is not always what a file may hold (32-bit pixels with an undefined fourth byte, 5-6-5
// pixels where a plain 16-bit BMP is 5-5-5, colour masks in another order).
#include <cstddef>
#include <cstdint>
#include <span>

namespace pixels {

struct PixelFormat {
    int bitsPerPixel = 32;  // 16, 24 or 32 (the image's, not the depth)
    unsigned long redMask = 0xFF0000, greenMask = 0xFF00, blueMask = 0xFF;
    bool mostSignificantFirst = false;  // the image's byte order
};

// Whether rows of this format can be written at all: true colour at 16, 24 or 32 bits.
bool Supported(const PixelFormat& format) noexcept;

// Bits per pixel of the BMP rows: 16 for 16-bit screens (5-5-5), 24 or 32 as the screen has them.
std::uint16_t DibBitsPerPixel(const PixelFormat& format) noexcept;

// One row of `width` pixels into a BMP row (B, G, R[, 0] bytes; 16 bits: 0RRRRRGGGGGBBBBB, low
// byte first). `to` holds at least the row's bytes; padding is left alone.
void ToDibRow(const PixelFormat& format, const std::byte* from, int width, std::byte* to) noexcept;

// An 8-bit channel value placed under its mask, scaled to the mask's width.
std::uint32_t Place(std::uint32_t value, unsigned long mask) noexcept;

// A colour 0xRRGGBB as one pixel of the format, its bytes written at `to` in the format's order.
void WriteRgb(const PixelFormat& format, std::uint32_t rgb, std::byte* to) noexcept;

// WriteRgb for many pixels of one format: where each channel goes is worked out once.
class RgbWriter {
public:
    explicit RgbWriter(const PixelFormat& format) noexcept;

    // The format's pixel value of 0xRRGGBB.
    std::uint32_t Pixel(std::uint32_t rgb) const noexcept {
        return Channel(red_, rgb >> 16 & 0xFF) | Channel(green_, rgb >> 8 & 0xFF) |
               Channel(blue_, rgb & 0xFF);
    }
    void Write(std::uint32_t rgb, std::byte* to) const noexcept;
    int Bytes() const noexcept { return bytes_; }
    // Whether a pixel is 0xRRGGBB itself in the machine's own byte order: rows are plain words.
    bool Native32() const noexcept { return native32_; }

private:
    struct Placement {
        int down = 0, up = 0;  // the 8-bit value's shifts: to the mask's width, then into place
        std::uint64_t mask = 0;
    };
    static Placement PlacementOf(unsigned long mask) noexcept;
    static std::uint32_t Channel(const Placement& p, std::uint32_t value) noexcept {
        return static_cast<std::uint32_t>((std::uint64_t{value >> p.down} << p.up) & p.mask);
    }

    Placement red_, green_, blue_;
    int bytes_;
    bool msbFirst_;
    bool native32_;
};

}  // namespace pixels
