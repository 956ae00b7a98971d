// Boxes, frames and pictures land exactly where they are asked, cut at the clip box and the
// target's edges, and nowhere beyond its rows (the stride's spare pixels included).
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "ui/raster/Target.h"

namespace {

constexpr int kWidth = 8, kHeight = 6, kStride = 11;
constexpr std::uint32_t kUnset = 0x00123456, kColour = 0x00A0B0C0;

// A pixel's place in rows of the given length.
std::size_t At(int x, int y, int rowLength) {
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(rowLength) +
           static_cast<std::size_t>(x);
}

struct Memory {
    std::vector<std::uint32_t> pixels = std::vector<std::uint32_t>(At(0, kHeight, kStride), kUnset);
    raster::Target target{pixels.data(), kWidth, kHeight, kStride};

    // Every word of the memory, the stride's spare ones too, against what it must hold.
    void Expect(const std::function<std::uint32_t(int, int)>& expected) const {
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kStride; ++x) {
                const std::uint32_t want = x < kWidth ? expected(x, y) : kUnset;
                ASSERT_EQ(pixels[At(x, y, kStride)], want) << "at " << x << "," << y;
            }
        }
    }
};

struct BoxCase {
    const char* name;
    base::Bounds box;
};

const BoxCase kBoxes[] = {
    {"inside", {2, 1, 4, 3}},
    {"over the left and top edges", {-2, -3, 5, 6}},
    {"over the right and bottom edges", {5, 4, 10, 10}},
    {"larger than the target", {-1, -1, kWidth + 2, kHeight + 2}},
    {"the target itself", {0, 0, kWidth, kHeight}},
    {"one pixel", {7, 5, 1, 1}},
    {"a line", {0, 2, kWidth, 1}},
    {"left of it", {-5, 1, 5, 3}},
    {"below it", {1, kHeight, 3, 2}},
    {"far away", {1000, -1000, 3, 3}},
    {"empty", {2, 2, 0, 3}},
    {"negative width", {4, 2, -3, 3}},
    {"negative height", {2, 4, 3, -2}},
};

bool Inside(base::Bounds box, int x, int y) { return box.Contains(x, y); }
bool OnFrame(base::Bounds box, int x, int y) {
    return box.Contains(x, y) && (x == box.left || y == box.top || x == box.left + box.width - 1 ||
                                  y == box.top + box.height - 1);
}

TEST(RasterTarget, FillAndFrameStayInTheBoxAndTheTarget) {
    for (const BoxCase& c : kBoxes) {
        SCOPED_TRACE(c.name);
        Memory filled;
        raster::Fill(filled.target, c.box, kColour);
        filled.Expect(
            [&](int x, int y) { return Inside(c.box, x, y) ? kColour | raster::kOpaque : kUnset; });
        Memory framed;
        raster::Frame(framed.target, c.box, kColour);
        framed.Expect([&](int x, int y) {
            return OnFrame(c.box, x, y) ? kColour | raster::kOpaque : kUnset;
        });
    }
}

TEST(RasterTarget, CopyShowsThePictureWithinTheClipAndTheTarget) {
    // A picture of 5 × 4 pixels, each its own value, placed at each box's corner and clipped
    // to the next box of the table.
    constexpr int kPictureWidth = 5, kPictureHeight = 4;
    std::vector<std::uint32_t> picture(At(0, kPictureHeight, kPictureWidth));
    for (std::size_t i = 0; i < picture.size(); ++i) {
        picture[i] = 0x00010203u * static_cast<std::uint32_t>(i + 1);
    }
    const base::Bounds everything{-100, -100, 1000, 1000};
    for (std::size_t i = 0; i < std::size(kBoxes); ++i) {
        const base::Bounds at = kBoxes[i].box;
        for (const base::Bounds clip : {everything, kBoxes[(i + 1) % std::size(kBoxes)].box}) {
            SCOPED_TRACE(testing::Message() << kBoxes[i].name << ", clipped to " << clip.left << ","
                                            << clip.top << " " << clip.width << "×" << clip.height);
            Memory copied;
            raster::Copy(copied.target, at.left, at.top, picture.data(), kPictureWidth,
                         kPictureHeight, clip);
            copied.Expect([&](int x, int y) {
                const base::Bounds shown{at.left, at.top, kPictureWidth, kPictureHeight};
                if (!shown.Contains(x, y) || !clip.Contains(x, y)) return kUnset;
                return picture[At(x - at.left, y - at.top, kPictureWidth)] | raster::kOpaque;
            });
        }
    }
    // A picture of no size, or none, draws nothing.
    Memory untouched;
    raster::Copy(untouched.target, 0, 0, picture.data(), 0, kPictureHeight, everything);
    raster::Copy(untouched.target, 0, 0, picture.data(), -kPictureWidth, kPictureHeight,
                 everything);
    raster::Copy(untouched.target, 0, 0, nullptr, kPictureWidth, kPictureHeight, everything);
    untouched.Expect([](int, int) { return kUnset; });
}

}  // namespace
