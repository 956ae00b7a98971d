#pragma once
// The capture surface as the tests and fuzz targets lay it out: plain memory laid out as X lays
// out a ZPixmap image, every byte preset, read back the way the BMP file is written.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "ui/pixels/PixelFormat.h"
#include "ui/pixels/SurfaceView.h"

namespace pixels {

using Colour = std::function<std::uint32_t(int x, int y)>;  // 0xRRGGBB

constexpr std::uint32_t kUntouched = 0xEE;  // every byte a test's surface starts with

constexpr PixelFormat kPlain32{32, 0xFF0000, 0xFF00, 0xFF, false};

// The formats an X screen's images come in, each a picture must land in.
struct NamedFormat {
    const char* name;
    PixelFormat format;
};
constexpr NamedFormat kSurfaceFormats[] = {
    {"32 bits", kPlain32},
    {"32 bits, red and blue swapped", {32, 0xFF, 0xFF00, 0xFF0000, false}},
    {"32 bits, most significant byte first", {32, 0xFF0000, 0xFF00, 0xFF, true}},
    {"24 bits", {24, 0xFF0000, 0xFF00, 0xFF, false}},
    {"16 bits 5-6-5", {16, 0xF800, 0x07E0, 0x001F, false}},
};

// A surface as X lays out a ZPixmap image: rows padded to 32 bits, every byte preset.
struct Surface {
    Surface(int width, int height, PixelFormat format) {
        const int bytesPerLine = (width * format.bitsPerPixel + 31) / 32 * 4;
        data.assign(static_cast<std::size_t>(bytesPerLine) * static_cast<std::size_t>(height),
                    static_cast<std::byte>(kUntouched));
        view = {data.data(), bytesPerLine, width, height, format};
    }
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;

    // The pixel as 0xRRGGBB, read the way the BMP file is written.
    std::uint32_t Rgb(int x, int y) const {
        const PixelFormat& format = view.format;
        std::vector<std::byte> row(static_cast<std::size_t>(view.width) * 4);
        pixels::ToDibRow(format, view.Row(y), view.width, row.data());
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

    std::vector<std::byte> data;
    SurfaceView view;
};

}  // namespace pixels
