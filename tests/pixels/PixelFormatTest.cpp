// The screen's rows as a BMP file holds them, for every pixel format X may hand out.
#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

#include "ui/pixels/PixelFormat.h"

namespace {

// Takes plain ints so the tables can be written as bare numbers; std::byte has no implicit
// conversion from int.
std::vector<std::byte> Bytes(std::initializer_list<int> values) {
    std::vector<std::byte> bytes;
    for (const int v : values) bytes.push_back(static_cast<std::byte>(v));
    return bytes;
}

TEST(PixelFormat, RowsBecomeBmpRows) {
    const struct {
        const char* name;
        // Bits per pixel, the red, green and blue masks, and whether the most significant byte
        // comes first in memory.
        pixels::PixelFormat format;
        // The pixels as they lie in the image's memory. With the least significant byte first,
        // 0x302010 is stored as 10 20 30 and the undefined byte.
        std::vector<std::byte> from;
        int width;
        // What the BMP row must hold: blue, green, red and a zero for 32 bits, or 5-5-5 with the
        // low byte first for 16. Pure green shows the narrowing from 5-6-5: E0 07 is 0x07E0, loses
        // its lowest green bit and becomes 0x03E0, stored as E0 03.
        std::vector<std::byte> dib;
        std::uint16_t bits;
    } cases[] = {
        {"32 bits: the undefined fourth byte is cleared",
         {32, 0xFF0000, 0xFF00, 0xFF, false},
         Bytes({0x10, 0x20, 0x30, 0xFF, 0x01, 0x02, 0x03, 0x7F}),
         2,
         Bytes({0x10, 0x20, 0x30, 0, 0x01, 0x02, 0x03, 0}),
         32},
        // Seven pixels: one step of four at a time, then three one by one.
        {"32 bits, a row of whole steps and a rest",
         {32, 0xFF0000, 0xFF00, 0xFF, false},
         Bytes({1,  2,    3,  0xFF, 4,  5,    6,  0x80, 7,  8,    9,  0x01, 10, 11,
                12, 0xFF, 13, 14,   15, 0x10, 16, 17,   18, 0xFF, 19, 20,   21, 0xEE}),
         7,
         Bytes({1,  2, 3,  0,  4,  5, 6,  0,  7,  8, 9,  0,  10, 11,
                12, 0, 13, 14, 15, 0, 16, 17, 18, 0, 19, 20, 21, 0}),
         32},
        {"32 bits, red and blue swapped",
         {32, 0xFF, 0xFF00, 0xFF0000, false},
         Bytes({0x10, 0x20, 0x30, 0xFF}),
         1,
         Bytes({0x30, 0x20, 0x10, 0}),
         32},
        {"32 bits, most significant byte first",
         {32, 0xFF0000, 0xFF00, 0xFF, true},
         Bytes({0xAA, 0x30, 0x20, 0x10}),
         1,
         Bytes({0x10, 0x20, 0x30, 0}),
         32},
        // 5-6-5 white, pure red, pure green, pure blue.
        {"16 bits 5-6-5 become 5-5-5",
         {16, 0xF800, 0x07E0, 0x001F, false},
         Bytes({0xFF, 0xFF, 0x00, 0xF8, 0xE0, 0x07, 0x1F, 0x00}),
         4,
         Bytes({0xFF, 0x7F, 0x00, 0x7C, 0xE0, 0x03, 0x1F, 0x00}),
         16},
        {"16 bits 5-5-5 stay",
         {16, 0x7C00, 0x03E0, 0x001F, false},
         Bytes({0x34, 0x12}),
         1,
         Bytes({0x34, 0x12}),
         16},
        {"24 bits packed",
         {24, 0xFF0000, 0xFF00, 0xFF, false},
         Bytes({0x01, 0x02, 0x03, 0x04, 0x05, 0x06}),
         2,
         Bytes({0x01, 0x02, 0x03, 0x04, 0x05, 0x06}),
         24},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Conversion is tried only on a format that Supported accepts, so a refusal ends the test
        // here.
        ASSERT_TRUE(pixels::Supported(c.format));
        EXPECT_EQ(pixels::DibBitsPerPixel(c.format), c.bits);
        // The row starts as 0xEE, a value absent from the expected rows, so a byte that ToDibRow
        // leaves unwritten shows up as a difference.
        std::vector<std::byte> dib(c.dib.size(), std::byte{0xEE});
        pixels::ToDibRow(c.format, c.from.data(), c.width, dib.data());
        EXPECT_EQ(dib, c.dib);
    }
}

// What the portal's picture becomes on the capture surface: the exact bytes X itself would hold.
TEST(PixelFormat, ColoursBecomePixelsOfTheFormat) {
    const struct {
        const char* name;
        pixels::PixelFormat format;
        // The colour as 0xRRGGBB, whatever the masks of the format.
        std::uint32_t rgb;
        // The pixel's bytes in memory order. For 5-6-5, 0xFF8408 gives 31 << 11 | 33 << 5 | 1 =
        // 0xFC21, stored as 21 FC. In 5-5-5 green has five bits, 0x84 >> 3 = 16, which gives
        // 0x7E01.
        std::vector<std::byte> pixel;
    } cases[] = {
        {"32 bits", {32, 0xFF0000, 0xFF00, 0xFF, false}, 0x102030, Bytes({0x30, 0x20, 0x10, 0})},
        {"32 bits, red and blue swapped",
         {32, 0xFF, 0xFF00, 0xFF0000, false},
         0x102030,
         Bytes({0x10, 0x20, 0x30, 0})},
        {"32 bits, most significant byte first",
         {32, 0xFF0000, 0xFF00, 0xFF, true},
         0x102030,
         Bytes({0, 0x10, 0x20, 0x30})},
        {"24 bits", {24, 0xFF0000, 0xFF00, 0xFF, false}, 0x102030, Bytes({0x30, 0x20, 0x10})},
        // 0xFF 0x84 0x08: red 31, green 33 of 63, blue 1.
        {"16 bits 5-6-5", {16, 0xF800, 0x07E0, 0x001F, false}, 0xFF8408, Bytes({0x21, 0xFC})},
        {"16 bits 5-5-5", {16, 0x7C00, 0x03E0, 0x001F, false}, 0xFF8408, Bytes({0x01, 0x7E})},
        {"16 bits 5-6-5, most significant byte first",
         {16, 0xF800, 0x07E0, 0x001F, true},
         0xFF8408,
         Bytes({0xFC, 0x21})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Preset so that the spare fourth byte of a 32-bit pixel must be written as zero and
        // cannot simply be left alone.
        std::vector<std::byte> pixel(c.pixel.size(), std::byte{0xEE});
        pixels::WriteRgb(c.format, c.rgb, pixel.data());
        EXPECT_EQ(pixel, c.pixel);
    }
}

TEST(PixelFormat, RefusesWhatNoBmpRowCanHold) {
    EXPECT_FALSE(pixels::Supported({8, 0, 0, 0, false}));  // a palette
    // Usable masks are not enough: a depth of 12 bits is refused even though its three channels
    // are described.
    EXPECT_FALSE(pixels::Supported({12, 0xF00, 0xF0, 0xF, false}));
}

}  // namespace
