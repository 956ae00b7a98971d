// A frame's pixels as the compositor writes them, read as colours.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "ui/wayland/Frame.h"

namespace wayland {
namespace {

// std::byte takes no int implicitly, so each value is cast; the tables can then spell pixels as
// plain numbers from 0 to 255.
std::vector<std::byte> Bytes(std::initializer_list<int> values) {
    std::vector<std::byte> bytes;
    for (int v : values) bytes.push_back(static_cast<std::byte>(v));
    return bytes;
}

// The packed names list channels from the highest bits of a little-endian word down, so memory
// holds them reversed: XRGB8888 bytes 33 22 11 00 form the word 0x00112233 and read as 0x112233.
// The fourth byte varies between 0x00, 0x80 and 0xFF while the expected colour stays the same.
TEST(Frame, EachShmFormatReadsAsRgbIgnoringAlpha) {
    const struct {
        const char* name;
        std::uint32_t format;
        std::vector<std::byte> pixel;  // in memory order
        int bytes;
        std::uint32_t rgb;
    } cases[] = {
        {"XRGB8888", shm::kXrgb8888, Bytes({0x33, 0x22, 0x11, 0x00}), 4, 0x112233},
        {"ARGB8888, half transparent", shm::kArgb8888, Bytes({0x33, 0x22, 0x11, 0x80}), 4,
         0x112233},
        {"XBGR8888", shm::kXbgr8888, Bytes({0x11, 0x22, 0x33, 0xFF}), 4, 0x112233},
        {"ABGR8888", shm::kAbgr8888, Bytes({0x11, 0x22, 0x33, 0x00}), 4, 0x112233},
        {"RGB888", shm::kRgb888, Bytes({0x33, 0x22, 0x11}), 3, 0x112233},
        {"BGR888", shm::kBgr888, Bytes({0x11, 0x22, 0x33}), 3, 0x112233},
        // 5-6-5: white, and pure red, green and blue widened to full bytes.
        {"RGB565 white", shm::kRgb565, Bytes({0xFF, 0xFF}), 2, 0xFFFFFF},
        {"RGB565 red", shm::kRgb565, Bytes({0x00, 0xF8}), 2, 0xFF0000},
        {"RGB565 green", shm::kRgb565, Bytes({0xE0, 0x07}), 2, 0x00FF00},
        {"RGB565 blue", shm::kRgb565, Bytes({0x1F, 0x00}), 2, 0x0000FF},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(BytesPerPixel(c.format), c.bytes);
        EXPECT_EQ(ReadRgb(c.format, c.pixel.data()), c.rgb);
    }
    // A format the reader doesn't know has a pixel size of 0, which is how a caller can tell it
    // apart.
    EXPECT_EQ(BytesPerPixel(shm::Fourcc('X', 'R', '3', '0')), 0) << "10-bit: not read";
}

TEST(Frame, RowsTopFirstOrBottomFirst) {
    // Only row addresses are compared and no pixel is read, so a stride of 3 does for a four-byte
    // format.
    const std::vector<std::byte> bytes = Bytes({1, 1, 0, 2, 2, 0, 3, 3, 0});  // 3 rows, stride 3
    FrameView view{bytes, 2, 3, 3, shm::kXrgb8888, false};
    EXPECT_EQ(view.Row(0), bytes.data());
    EXPECT_EQ(view.Row(2), bytes.data() + 6);
    // Inverted, row 0 is the last one in memory: (3 - 1 - 0) * 3 = byte 6, and row 2 is byte 0.
    view.yInvert = true;
    EXPECT_EQ(view.Row(0), bytes.data() + 6);
    EXPECT_EQ(view.Row(2), bytes.data());
}

}  // namespace
}  // namespace wayland
