#pragma once
// The capture surface as the X11 tests and fuzz targets lay it out: plain memory described as X
// describes a ZPixmap image, every byte preset, read back the way the BMP file is written.
#include <X11/Xlib.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "ui/x11/PixelFormat.h"

namespace x11 {

using Colour = std::function<std::uint32_t(int x, int y)>;  // 0xRRGGBB

constexpr std::uint32_t kUntouched = 0xEE;  // every byte a test's surface starts with

constexpr pixels::PixelFormat kPlain32{32, 0xFF0000, 0xFF00, 0xFF, false};

// The formats of the surfaces the tests lay pictures onto: what X servers hand out.
struct NamedFormat {
    const char* name;
    pixels::PixelFormat format;
};
inline constexpr NamedFormat kSurfaceFormats[] = {
    {"32 bits", kPlain32},
    {"32 bits, red and blue swapped", {32, 0xFF, 0xFF00, 0xFF0000, false}},
    {"32 bits, most significant byte first", {32, 0xFF0000, 0xFF00, 0xFF, true}},
    {"24 bits", {24, 0xFF0000, 0xFF00, 0xFF, false}},
    {"16 bits 5-6-5", {16, 0xF800, 0x07E0, 0x001F, false}},
};

// A surface as X lays out a ZPixmap image: rows padded to 32 bits, every byte preset.
struct Surface {
    Surface(int width, int height, pixels::PixelFormat format) {
        const int bytesPerLine = (width * format.bitsPerPixel + 31) / 32 * 4;
        data.assign(static_cast<std::size_t>(bytesPerLine) * static_cast<std::size_t>(height),
                    static_cast<char>(kUntouched));
        image.width = width;
        image.height = height;
        image.format = ZPixmap;
        image.data = data.data();
        image.byte_order = format.mostSignificantFirst ? MSBFirst : LSBFirst;
        image.bits_per_pixel = format.bitsPerPixel;
        image.bytes_per_line = bytesPerLine;
        image.red_mask = format.redMask;
        image.green_mask = format.greenMask;
        image.blue_mask = format.blueMask;
    }

    // The pixel as 0xRRGGBB, read the way the BMP file is written.
    std::uint32_t Rgb(int x, int y) const {
        const pixels::PixelFormat format = FormatOf(image);
        std::vector<std::byte> row(static_cast<std::size_t>(image.width) * 4);
        ToDibRow(format,
                 reinterpret_cast<const std::byte*>(data.data()) +
                     static_cast<std::ptrdiff_t>(y) * image.bytes_per_line,
                 image.width, row.data());
        if (format.bitsPerPixel == 16) {
            const auto at = static_cast<std::size_t>(x) * 2;
            const unsigned v =
                std::to_integer<unsigned>(row[at]) | std::to_integer<unsigned>(row[at + 1]) << 8;
            return (v >> 10 & 0x1F) << 19 | (v >> 5 & 0x1F) << 11 | (v & 0x1F) << 3;
        }
        const auto at = static_cast<std::size_t>(x * format.bitsPerPixel / 8);
        return std::to_integer<std::uint32_t>(row[at + 2]) << 16 |
               std::to_integer<std::uint32_t>(row[at + 1]) << 8 |
               std::to_integer<std::uint32_t>(row[at]);
    }

    std::vector<char> data;
    XImage image{};
};

}  // namespace x11
