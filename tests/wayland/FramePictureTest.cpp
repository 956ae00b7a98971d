// The compositor's frame of the primary monitor on the capture surface: rows top first whatever
// order the compositor stored them in, turned upright as the output is turned, each wl_shm format
// in each X pixel format, pixel for pixel at the destination's size and stretched otherwise. No
// display: plain memory laid out as X lays out its images.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tests/pixels/ExpectPixels.h"
#include "ui/wayland/Frame.h"
#include "ui/wayland/FramePicture.h"

namespace wayland {
namespace {

using pixels::Colour;
using pixels::ExpectPixels;
using pixels::kPlain32;
using pixels::kSurfaceFormats;
using pixels::kUntouched;
using pixels::Surface;

std::uint32_t Pattern(int x, int y) {
    return static_cast<std::uint32_t>(10 + 20 * x) << 16 |
           static_cast<std::uint32_t>(5 + 30 * y) << 8 | static_cast<std::uint32_t>(7 * (x + y));
}

// A frame as the compositor writes it: rows of `stride` bytes (some padding past the pixels), in
// the format's byte order, bottom row first when inverted.
struct Frame {
    Frame(int width, int height, std::uint32_t format, bool yInvert, const Colour& colour) {
        const int pixel = BytesPerPixel(format);
        const int stride = width * pixel + 8;
        bytes.assign(static_cast<std::size_t>(stride) * static_cast<std::size_t>(height),
                     std::byte{0x5A});
        for (int y = 0; y < height; ++y) {
            const int stored = yInvert ? height - 1 - y : y;
            for (int x = 0; x < width; ++x) {
                const std::uint32_t c = colour(x, y);
                const std::uint32_t r = c >> 16 & 0xFF, g = c >> 8 & 0xFF, b = c & 0xFF;
                std::vector<std::uint32_t> order;  // memory order
                if (format == shm::kXrgb8888) order = {b, g, r, 0x00};
                if (format == shm::kArgb8888) order = {b, g, r, 0xFF};
                if (format == shm::kXbgr8888) order = {r, g, b, 0x00};
                if (format == shm::kRgb888) order = {b, g, r};
                if (format == shm::kBgr888) order = {r, g, b};
                for (std::size_t i = 0; i < order.size(); ++i) {
                    bytes[static_cast<std::size_t>(stored * stride + x * pixel) + i] =
                        static_cast<std::byte>(order[i]);
                }
            }
        }
        view = {bytes, width, height, stride, format, yInvert};
    }

    std::vector<std::byte> bytes;
    FrameView view;
};

constexpr std::uint32_t kUntouchedPixel = kUntouched << 16 | kUntouched << 8 | kUntouched;

TEST(FramePicture, EachFrameFormatUpOrDownLandsInEverySurfaceFormat) {
    const struct {
        const char* name;
        std::uint32_t format;
    } frames[] = {{"XRGB8888", shm::kXrgb8888},
                  {"ARGB8888", shm::kArgb8888},
                  {"XBGR8888", shm::kXbgr8888},
                  {"RGB888", shm::kRgb888},
                  {"BGR888", shm::kBgr888}};
    for (const auto& s : kSurfaceFormats) {
        for (const auto& f : frames) {
            for (const bool inverted : {false, true}) {
                SCOPED_TRACE(std::string(s.name) + ", " + f.name +
                             (inverted ? ", y-inverted" : ""));
                // An odd width: rows of 24- and 16-bit surfaces end in padding.
                const Frame frame(5, 3, f.format, inverted, Pattern);
                Surface surface(5, 3, s.format);
                PlaceFrame(frame.view, surface.view, {0, 0, 5, 3});
                ExpectPixels(surface, Pattern);
            }
        }
    }
}

TEST(FramePicture, AtItsOwnSizePixelForPixelOntoTheDestinationClippedToTheSurface) {
    for (const bool inverted : {false, true}) {
        SCOPED_TRACE(inverted ? "y-inverted" : "top first");
        const Frame frame(5, 3, shm::kXrgb8888, inverted, Pattern);
        Surface surface(6, 3, kPlain32);
        PlaceFrame(frame.view, surface.view, {2, 1, 5, 3});
        ExpectPixels(surface, [](int x, int y) {
            return x >= 2 && y >= 1 ? Pattern(x - 2, y - 1) : kUntouchedPixel;
        });
    }
}

// A screen that changed while the program runs: its frame is scaled into the surface kept.
TEST(FramePicture, AnotherSizeIsStretchedNearestPixel) {
    const struct {
        const char* name;
        int frameWidth, frameHeight;
        base::Bounds destination;
        int surfaceWidth, surfaceHeight;
        Colour expected;
    } cases[] = {
        {"frame twice the destination",
         10,
         6,
         {0, 0, 5, 3},
         5,
         3,
         [](int x, int y) { return Pattern(2 * x, 2 * y); }},
        {"onto a destination twice the frame",
         5,
         3,
         {0, 0, 10, 6},
         10,
         6,
         [](int x, int y) { return Pattern(x / 2, y / 2); }},
    };
    for (const auto& c : cases) {
        for (const bool inverted : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (inverted ? ", y-inverted" : ""));
            const Frame frame(c.frameWidth, c.frameHeight, shm::kXrgb8888, inverted, Pattern);
            Surface surface(c.surfaceWidth, c.surfaceHeight, kPlain32);
            PlaceFrame(frame.view, surface.view, c.destination);
            ExpectPixels(surface, c.expected);
        }
    }
}

// wl_output's transforms: the compositor makes the buffer from what the output shows by flipping it
// about the vertical axis first (the flipped ones), then turning it counter-clockwise. The buffers
// here are the picture "abc / def" so made, written out by hand.
TEST(FramePicture, EveryTransformIsTurnedUpright) {
    const std::string picture = "abcdef";  // 3 × 2, row by row
    const auto colour = [&](char letter) {
        const auto at = static_cast<int>(picture.find(letter));
        return Pattern(at % 3, at / 3);
    };
    const struct {
        const char* name;
        std::int32_t transform;
        int width;           // the buffer's
        const char* buffer;  // row by row
    } cases[] = {
        {"normal", 0, 3, "abcdef"},      {"90", 1, 2, "cfbead"},
        {"180", 2, 3, "fedcba"},         {"270", 3, 2, "daebfc"},
        {"flipped", 4, 3, "cbafed"},     {"flipped 90", 5, 2, "adbecf"},
        {"flipped 180", 6, 3, "defabc"}, {"flipped 270", 7, 2, "fcebda"},
    };
    for (const auto& c : cases) {
        for (const bool inverted : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (inverted ? ", y-inverted" : ""));
            const std::string buffer = c.buffer;
            const int height = static_cast<int>(buffer.size()) / c.width;
            Frame frame(c.width, height, shm::kXrgb8888, inverted, [&](int x, int y) {
                return colour(
                    buffer[static_cast<std::size_t>(y) * static_cast<std::size_t>(c.width) +
                           static_cast<std::size_t>(x)]);
            });
            frame.view.transform = c.transform;
            Surface surface(3, 2, kPlain32);
            PlaceFrame(frame.view, surface.view, {0, 0, 3, 2});
            ExpectPixels(surface, Pattern);
            // Stretched too: a surface kept from a screen twice as large.
            Surface large(6, 4, kPlain32);
            PlaceFrame(frame.view, large.view, {0, 0, 6, 4});
            ExpectPixels(large, [](int x, int y) { return Pattern(x / 2, y / 2); });
        }
    }
}

}  // namespace
}  // namespace wayland
