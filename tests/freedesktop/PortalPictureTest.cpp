// The portal's PNG on the capture surface: the part of it that shows the screen's box, stretched
// as the X11 path stretches, in the surface's pixel format. No display: the surfaces are plain
// memory laid out as X lays out its images.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/Error.h"
#include "base/Text.h"
#include "tests/pixels/ExpectPixels.h"
#include "ui/Texts.h"
#include "ui/freedesktop/PortalPicture.h"
#include "ui/pixels/PixelFormat.h"

namespace freedesktop {
namespace {

using pixels::ExpectPixels;
using pixels::kPlain32;
using pixels::kSurfaceFormats;
using pixels::kUntouched;
using pixels::Surface;

using Bytes = std::vector<std::byte>;
using Colour = std::function<std::uint32_t(int x, int y)>;  // 0xAARRGGBB

// Different at every place of the small pictures here, and in every channel.
std::uint32_t Pattern(int x, int y) {
    return 0xFF000000u | static_cast<std::uint32_t>(10 + 20 * x) << 16 |
           static_cast<std::uint32_t>(5 + 30 * y) << 8 | static_cast<std::uint32_t>(7 * (x + y));
}

// A PNG written by libpng: 8-bit RGB, or RGBA with the colours' alpha.
Bytes WritePng(int width, int height, bool alpha, const Colour& colour) {
    std::vector<unsigned char> samples;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::uint32_t c = colour(x, y);
            samples.insert(samples.end(),
                           {static_cast<unsigned char>(c >> 16), static_cast<unsigned char>(c >> 8),
                            static_cast<unsigned char>(c)});
            if (alpha) samples.push_back(static_cast<unsigned char>(c >> 24));
        }
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = alpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    png_alloc_size_t size = 0;
    EXPECT_TRUE(png_image_write_to_memory(&image, nullptr, &size, 0, samples.data(), 0, nullptr));
    Bytes png(size);
    EXPECT_TRUE(png_image_write_to_memory(&image, png.data(), &size, 0, samples.data(), 0, nullptr))
        << image.message;
    return png;
}

TEST(PortalPicture, AnRgbPngOfTheScreenLandsInEveryPixelFormat) {
    // An odd width: rows of 24- and 16-bit pixels end in padding.
    const Bytes png = WritePng(5, 3, false, Pattern);
    const ScreenLayout layout{5, 3, {0, 0, 5, 3}};
    for (const auto& f : kSurfaceFormats) {
        SCOPED_TRACE(f.name);
        Surface surface(5, 3, f.format);
        PlacePortalPicture(png, layout, {0, 0, 5, 3}, surface.view, {0, 0, 5, 3});
        ExpectPixels(surface, Pattern);
    }
}

TEST(PortalPicture, TransparentPartsShowBlack) {
    const Colour colour = [](int x, int y) {
        const std::uint32_t alpha[] = {0xFF, 0x80, 0x00};
        return (Pattern(x, y) & 0xFFFFFF) | alpha[x % 3] << 24;
    };
    const Bytes png = WritePng(7, 2, true, colour);
    Surface surface(7, 2, kPlain32);
    PlacePortalPicture(png, {7, 2, {0, 0, 7, 2}}, {0, 0, 7, 2}, surface.view, {0, 0, 7, 2});
    ExpectPixels(surface, [&](int x, int y) {
        const std::uint32_t c = colour(x, y), alpha = c >> 24;
        std::uint32_t rgb = 0;
        for (const int shift : {16, 8, 0}) {
            rgb |= ((c >> shift & 0xFF) * alpha + 127) / 255 << shift;
        }
        return rgb;
    });
}

// The layouts Xwayland and the portals give: one PNG of every output, maybe at the outputs'
// scale, or of the primary one alone; the surface is the primary monitor's size.
TEST(PortalPicture, ThePrimaryMonitorIsCutOutOrStretched) {
    const struct {
        const char* name;
        int width, height;  // the PNG's
        ScreenLayout layout;
        Colour expected;  // by the surface's pixel
    } cases[] = {
        {"larger: the whole screen, cut to the monitor",
         9,
         4,
         {9, 4, {4, 1, 3, 2}},
         [](int x, int y) { return Pattern(x + 4, y + 1); }},
        {"the whole screen at twice its X size",
         18,
         8,
         {9, 4, {4, 1, 3, 2}},
         [](int x, int y) { return Pattern(2 * x + 8, 2 * y + 2); }},
        {"the primary output alone", 3, 2, {9, 4, {4, 1, 3, 2}}, Pattern},
        {"smaller: stretched, each pixel taken by the nearest",
         3,
         2,
         {6, 4, {0, 0, 6, 4}},
         [](int x, int y) { return Pattern(x / 2, y / 2); }},
        {"a shape that says nothing: the whole picture, stretched",
         5,
         5,
         {9, 4, {0, 0, 6, 4}},
         [](int x, int y) { return Pattern(x * 5 / 6, y * 5 / 4); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const base::Bounds& monitor = c.layout.monitor;
        const Bytes png = WritePng(c.width, c.height, false, Pattern);
        Surface surface(monitor.width, monitor.height, kPlain32);
        PlacePortalPicture(png, c.layout, monitor, surface.view,
                           {0, 0, monitor.width, monitor.height});
        ExpectPixels(surface, c.expected);
    }
}

// The compositor's layout of its outputs, in logical pixels, is the screen the portal pictures.
TEST(PortalPicture, TheOutputsLayoutIsOneScreenWithThePrimaryOutputsPlace) {
    const struct {
        const char* name;
        std::vector<base::Bounds> outputs;
        std::size_t primary;
        std::optional<ScreenLayout> layout;
    } cases[] = {
        {"one output", {{0, 0, 1280, 720}}, 0, ScreenLayout{1280, 720, {0, 0, 1280, 720}}},
        {"beside a taller one on its right",
         {{0, 0, 1092, 614}, {1092, 0, 1280, 720}},
         0,
         ScreenLayout{2372, 720, {0, 0, 1092, 614}}},
        {"right of another, the layout not at the origin",
         {{-640, 100, 640, 480}, {0, 0, 1280, 800}},
         1,
         ScreenLayout{1920, 800, {640, 0, 1280, 800}}},
        {"an output of no size is left out",
         {{0, 0, 800, 600}, {0, 0, 0, 0}},
         0,
         ScreenLayout{800, 600, {0, 0, 800, 600}}},
        {"the primary one of no size", {{0, 0, 0, 0}}, 0, std::nullopt},
        {"no such output", {{0, 0, 800, 600}}, 1, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<ScreenLayout> layout = LayoutOf(c.outputs, c.primary);
        ASSERT_EQ(layout.has_value(), c.layout.has_value());
        if (!layout) continue;
        EXPECT_EQ(layout->rootWidth, c.layout->rootWidth);
        EXPECT_EQ(layout->rootHeight, c.layout->rootHeight);
        EXPECT_EQ(layout->monitor, c.layout->monitor);
    }
}

// Outputs at other scales: the portal pictures the whole desktop at one scale, and the primary
// output's part of it is cut in the picture's own pixels, then copied 1:1 where that is the
// output's size.
TEST(PortalPicture, ThePrimaryOutputsPartInThePicturesOwnPixels) {
    // The primary output 3 × 2 logical at scale 2 (6 × 4 of its own), another right of it.
    const std::vector<base::Bounds> outputs{{0, 0, 3, 2}, {3, 0, 4, 3}};
    const std::optional<ScreenLayout> layout = LayoutOf(outputs, 0);
    ASSERT_TRUE(layout);
    const Bytes png = WritePng(14, 6, false, Pattern);  // the whole desktop at scale 2
    EXPECT_EQ(PictureBox(14, 6, *layout, layout->monitor), (base::Bounds{0, 0, 6, 4}));
    Surface surface(6, 4, kPlain32);
    PlacePortalPicture(png, *layout, layout->monitor, surface.view, {0, 0, 6, 4});
    ExpectPixels(surface, Pattern);
}

TEST(PortalPicture, OnlyTheDestinationBoxIsWritten) {
    const Bytes png = WritePng(4, 2, false, Pattern);
    Surface surface(6, 5, kPlain32);
    const base::Bounds box{1, 2, 4, 2};
    PlacePortalPicture(png, {4, 2, {0, 0, 4, 2}}, {0, 0, 4, 2}, surface.view, box);
    const std::uint32_t untouched = kUntouched << 16 | kUntouched << 8 | kUntouched;
    ExpectPixels(surface, [&](int x, int y) {
        return box.Contains(x, y) ? Pattern(x - box.left, y - box.top) : untouched;
    });
}

// The row fast paths (1:1 onto the screen's own 32-bit words, 1:1 onto any format, stretched)
// against the plain rule, pixel by pixel: the nearest picture pixel, laid over black, written by
// WriteRgb. Every byte of the surface is compared, the ones outside the box included.
TEST(PortalPicture, EveryPathWritesWhatThePlainRuleWrites) {
    // Opaque, half, barely and not at all.
    const std::uint32_t alphas[] = {0xFF, 0x80, 0x01, 0x00};
    pixels::Pixels picture{6, 4, {}};
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            picture.argb.push_back((Pattern(x, y) & 0xFFFFFF) | alphas[(x + y) % 4] << 24);
        }
    }
    const struct {
        const char* name;
        base::Bounds from, destination;
    } boxes[] = {
        {"1:1, the whole picture", {0, 0, 6, 4}, {0, 0, 6, 4}},
        {"1:1, a piece of it, placed inside the surface", {1, 1, 4, 2}, {2, 1, 4, 2}},
        {"1:1, hanging over the surface's left and bottom edges", {0, 0, 6, 4}, {-2, 2, 6, 4}},
        {"stretched wider and taller", {0, 0, 3, 2}, {0, 0, 7, 5}},
        {"shrunk, one way only", {0, 0, 6, 4}, {1, 0, 4, 4}},
    };
    for (const auto& f : kSurfaceFormats) {
        for (const auto& b : boxes) {
            SCOPED_TRACE(std::string(f.name) + ", " + b.name);
            Surface surface(7, 5, f.format), expected(7, 5, f.format);
            StretchPicture(picture, b.from, surface.view, b.destination);
            const int bytes = f.format.bitsPerPixel / 8;
            for (int y = std::max(b.destination.top, 0);
                 y < std::min(b.destination.top + b.destination.height, 5); ++y) {
                for (int x = std::max(b.destination.left, 0);
                     x < std::min(b.destination.left + b.destination.width, 7); ++x) {
                    const int sx =
                        b.from.left + (x - b.destination.left) * b.from.width / b.destination.width;
                    const int sy =
                        b.from.top + (y - b.destination.top) * b.from.height / b.destination.height;
                    const std::size_t at =
                        static_cast<std::size_t>(sy) * static_cast<std::size_t>(picture.width) +
                        static_cast<std::size_t>(sx);
                    const std::uint32_t c = picture.argb[at], alpha = c >> 24;
                    std::uint32_t rgb = 0;
                    for (const int shift : {16, 8, 0}) {
                        rgb |= ((c >> shift & 0xFF) * alpha + 127) / 255 << shift;
                    }
                    pixels::WriteRgb(f.format, rgb,
                                     expected.view.Row(y) + static_cast<std::ptrdiff_t>(x) * bytes);
                }
            }
            EXPECT_EQ(surface.data, expected.data);
        }
    }
}

// The portal's picture is at most eight times the X screen's size either way (the outputs'
// scale); a PNG that claims more is refused before its pixels are allocated.
TEST(PortalPicture, WhatIsNoPictureOfTheScreenIsOneClearError) {
    const std::string text = "not a PNG at all";
    const Bytes notPng(reinterpret_cast<const std::byte*>(text.data()),
                       reinterpret_cast<const std::byte*>(text.data()) + text.size());
    const Colour grey = [](int, int) { return 0xFF808080u; };
    const struct {
        const char* name;
        Bytes png;
        ScreenLayout layout;
        const char* error;  // "" when it lands
    } cases[] = {
        {"no picture", notPng, {2, 2, {0, 0, 2, 2}}, "это не JPEG и не PNG."},
        {"eight times the screen", WritePng(16, 16, false, grey), {2, 2, {0, 0, 2, 2}}, ""},
        {"wider than eight times the screen",
         WritePng(17, 1, false, grey),
         {2, 2, {0, 0, 2, 2}},
         "недопустимый размер 17×1."},
        {"more pixels than eight times the screen each way",
         WritePng(17, 16, false, grey),
         {4, 1, {0, 0, 4, 1}},
         "недопустимый размер 17×16."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Surface surface(2, 2, kPlain32);
        std::string error;
        try {
            PlacePortalPicture(c.png, c.layout, c.layout.monitor, surface.view, {0, 0, 2, 2});
        } catch (const base::Error& e) {
            error = base::ToUtf8(ui::ErrorText(e));
        }
        EXPECT_EQ(error, *c.error ? "Не удалось загрузить картинку «снимок экрана от рабочего "
                                    "стола»: " +
                                        std::string(c.error)
                                  : "");
    }
}

}  // namespace
}  // namespace freedesktop
