// The compositor's frame of the primary monitor on the capture surface: rows top first whatever
// order the compositor stored them in, each wl_shm format in each X pixel format, pixel for pixel
// at the monitor's size and stretched otherwise. No display: plain memory described as X
// describes its images.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "tests/x11/ExpectPixels.h"
#include "ui/wayland/Frame.h"
#include "ui/x11/FramePicture.h"
#include "ui/x11/PixelFormat.h"

namespace x11 {
namespace {

namespace shm = wayland::shm;

std::uint32_t Pattern(int x, int y) {
    return static_cast<std::uint32_t>(10 + 20 * x) << 16 |
           static_cast<std::uint32_t>(5 + 30 * y) << 8 | static_cast<std::uint32_t>(7 * (x + y));
}

// A frame as the compositor writes it: rows of `stride` bytes (some padding past the pixels), in
// the format's byte order, bottom row first when inverted.
struct Frame {
    Frame(int width, int height, std::uint32_t format, bool yInvert, const Colour& colour) {
        const int pixel = wayland::BytesPerPixel(format);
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
    wayland::FrameView view;
};

constexpr std::uint32_t kUntouchedPixel = kUntouched << 16 | kUntouched << 8 | kUntouched;

TEST(FramePicture, EachFrameFormatUpOrDownLandsInEverySurfaceFormat) {
    const struct {
        const char* name;
        PixelFormat format;
    } surfaces[] = {
        {"32 bits", kPlain32},
        {"32 bits, red and blue swapped", {32, 0xFF, 0xFF00, 0xFF0000, false}},
        {"32 bits, most significant byte first", {32, 0xFF0000, 0xFF00, 0xFF, true}},
        {"24 bits", {24, 0xFF0000, 0xFF00, 0xFF, false}},
        {"16 bits 5-6-5", {16, 0xF800, 0x07E0, 0x001F, false}},
    };
    const struct {
        const char* name;
        std::uint32_t format;
    } frames[] = {{"XRGB8888", shm::kXrgb8888},
                  {"ARGB8888", shm::kArgb8888},
                  {"XBGR8888", shm::kXbgr8888},
                  {"RGB888", shm::kRgb888},
                  {"BGR888", shm::kBgr888}};
    for (const auto& s : surfaces) {
        for (const auto& f : frames) {
            for (const bool inverted : {false, true}) {
                SCOPED_TRACE(std::string(s.name) + ", " + f.name +
                             (inverted ? ", y-inverted" : ""));
                // An odd width: rows of 24- and 16-bit surfaces end in padding.
                const Frame frame(5, 3, f.format, inverted, Pattern);
                Surface surface(5, 3, s.format);
                PlaceFrame(frame.view, {0, 0, 5, 3}, surface.image, {0, 0, 5, 3});
                ExpectPixels(surface, Pattern);
            }
        }
    }
}

TEST(FramePicture, AtTheMonitorsSizePixelForPixelOntoTheDestinationClippedToTheSurface) {
    // The monitor lies elsewhere on the X screen: the frame is its picture all the same.
    for (const bool inverted : {false, true}) {
        SCOPED_TRACE(inverted ? "y-inverted" : "top first");
        const Frame frame(5, 3, shm::kXrgb8888, inverted, Pattern);
        Surface surface(6, 3, kPlain32);
        PlaceFrame(frame.view, {1280, 0, 5, 3}, surface.image, {2, 1, 5, 3});
        ExpectPixels(surface, [](int x, int y) {
            return x >= 2 && y >= 1 ? Pattern(x - 2, y - 1) : kUntouchedPixel;
        });
    }
}

TEST(FramePicture, AnotherSizeIsStretchedNearestPixel) {
    const struct {
        const char* name;
        int frameWidth, frameHeight;
        base::Bounds monitor, destination;
        int surfaceWidth, surfaceHeight;
        Colour expected;
    } cases[] = {
        // An output at scale 2: its frame has twice the pixels of the monitor X shows.
        {"frame at twice the monitor",
         10,
         6,
         {0, 0, 5, 3},
         {0, 0, 5, 3},
         5,
         3,
         [](int x, int y) { return Pattern(2 * x, 2 * y); }},
        {"onto a destination twice the frame",
         5,
         3,
         {0, 0, 5, 3},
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
            PlaceFrame(frame.view, c.monitor, surface.image, c.destination);
            ExpectPixels(surface, c.expected);
        }
    }
}

}  // namespace
}  // namespace x11
