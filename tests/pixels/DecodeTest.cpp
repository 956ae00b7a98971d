/*
 * Exercises the picture decoder from both sides: sound pictures must come out with the expected
 * size and ARGB values, and damaged ones must be refused with base::Error. Inputs come from the
 * program's embedded resources, read through ResourceBytes, or are encoded in memory by libpng and
 * libjpeg-turbo from known samples. PNG results are compared exactly, while JPEG colours go
 * through a small tolerance. The refusal tests take an embedded PNG and JPEG, edit header fields,
 * cut them short or flip bytes, and then look at the error text or at the consistency of whatever
 * still decodes. The tests share no mutable state, so their order does not matter.
 */
#include <gtest/gtest.h>
#include <png.h>
#include <turbojpeg.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/Error.h"
#include "base/Text.h"
#include "ui/Texts.h"
#include "ui/pixels/Decode.h"

namespace pixels {
namespace {

using Bytes = std::vector<std::byte>;

// Gives the tests an owned copy they may damage; the span that ResourceBytes returns is read-only.
Bytes Copy(std::span<const std::byte> bytes) { return {bytes.begin(), bytes.end()}; }

// Each channel of two ARGB pixels within `tolerance` (JPEG is lossy).
bool Near(std::uint32_t actual, std::uint32_t expected, int tolerance) {
    // The shifts 0, 8, 16 and 24 visit blue, green, red and then alpha, so alpha gets the same
    // tolerance as the colours. A test that needs exact opacity has to check the top byte itself.
    for (int shift = 0; shift < 32; shift += 8) {
        const int a = static_cast<int>(actual >> shift & 0xFF);
        const int e = static_cast<int>(expected >> shift & 0xFF);
        if (std::abs(a - e) > tolerance) return false;
    }
    return true;
}

// Both factors are widened before the multiplication, so the product is computed in std::size_t
// and not in int.
std::size_t Area(int width, int height) {
    return static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
}

// Rows lie end to end without padding, so y whole rows are Area(y, width) pixels. In a picture 38
// wide, the pixel (8, 18) is at 18 * 38 + 8 = 692. The coordinates are not checked against the
// picture.
std::uint32_t At(const Pixels& pixels, int x, int y) {
    return pixels.argb[Area(y, pixels.width) + static_cast<std::size_t>(x)];
}

// The text of the error DecodePicture throws, or "" when it decodes.
std::string ErrorOf(std::span<const std::byte> bytes) {
    // Only base::Error is turned into text. An exception of another type leaves this function and
    // fails the calling test, which is what a decoder leaking a foreign exception deserves.
    try {
        DecodePicture(bytes, u"ПРОБА");
    } catch (const base::Error& error) {
        return base::ToUtf8(ui::ErrorText(error));
    }
    return "";
}

// A PNG written by libpng from samples in `format` (colormap: RGBA entries when given).
Bytes WritePng(png_uint_32 format, int width, int height, const std::vector<unsigned char>& samples,
               const std::vector<unsigned char>& colormap = {}) {
    // libpng's simplified API wants the structure zeroed and its version set before the first
    // call.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = format;
    // A colormap entry is four bytes, so 12 bytes make 3 entries. An empty colormap gives 0
    // entries and, below, a null map.
    image.colormap_entries = static_cast<png_uint_32>(colormap.size() / 4);
    png_alloc_size_t size = 0;
    const void* map = colormap.empty() ? nullptr : colormap.data();
    // With no buffer given, this call only works out how many bytes the PNG takes. The row stride
    // of 0 tells libpng that the sample rows are tightly packed.
    EXPECT_TRUE(png_image_write_to_memory(&image, nullptr, &size, 0, samples.data(), 0, map));
    Bytes png(size);
    // The second call writes into a buffer of exactly the size reported by the first, so the image
    // description and samples must be the same in both.
    EXPECT_TRUE(png_image_write_to_memory(&image, png.data(), &size, 0, samples.data(), 0, map))
        << image.message;
    return png;
}

// A JPEG of one colour, written by libjpeg-turbo at full quality.
Bytes WriteJpeg(int width, int height, int pixelFormat, int subsampling,
                std::vector<unsigned char> samples) {
    tjhandle encoder = tjInitCompress();
    unsigned char* out = nullptr;
    unsigned long size = 0;
    // Because `out` starts as null, the library allocates the output buffer itself. The pitch of 0
    // means rows without padding, and quality 100 keeps the loss small enough for the tolerance of
    // 1 used on the decoded pixels.
    EXPECT_EQ(tjCompress2(encoder, samples.data(), width, 0, height, pixelFormat, &out, &size,
                          subsampling, 100, 0),
              0)
        << tjGetErrorStr2(encoder);
    // The bytes are copied out before tjFree, since the buffer belongs to the library and must be
    // released by its own function.
    Bytes jpeg(reinterpret_cast<std::byte*>(out), reinterpret_cast<std::byte*>(out) + size);
    tjFree(out);
    tjDestroy(encoder);
    return jpeg;
}

// The CRC-32 that closes a PNG chunk, computed bit by bit without a table. It lets a test edit a
// header and still present a valid checksum, so the decoder gets as far as judging the edited
// values.
std::uint32_t Crc32(const std::byte* data, std::size_t size) {
    std::uint32_t crc = 0xFFFFFFFF;
    for (std::size_t i = 0; i < size; ++i) {
        crc ^= std::to_integer<std::uint32_t>(data[i]);
        // 0 - (crc & 1) is all ones when the low bit is set and zero otherwise, so the polynomial
        // is mixed in exactly when a one bit is shifted out.
        for (int bit = 0; bit < 8; ++bit) crc = crc >> 1 ^ (0xEDB88320 & (0 - (crc & 1)));
    }
    return ~crc;
}

// Writes the low `size` bytes of the value, most significant first, as PNG and JPEG headers store
// numbers. 16385 in four bytes becomes 00 00 40 01, and 8193 in two becomes 20 01. The caller must
// have room for `size` bytes.
void PutBigEndian(std::byte* at, std::uint32_t value, int size) {
    for (int i = 0; i < size; ++i) {
        at[i] = static_cast<std::byte>(value >> (8 * (size - 1 - i)) & 0xFF);
    }
}

struct Embedded {
    const char* name;
    int width;
    int height;
};

TEST(ResourceBytes, HoldsEveryPictureAtItsSize) {
    const Embedded pictures[] = {
        {"ARROWS", 40, 33},
        {"INFO", 38, 36},
        {"SIGNATURE", 186, 152},
        {"BLACK", 177, 156},
    };
    for (const Embedded& picture : pictures) {
        SCOPED_TRACE(picture.name);
        const Pixels pixels = DecodePicture(ResourceBytes(picture.name), u"picture");
        EXPECT_EQ(pixels.width, picture.width);
        EXPECT_EQ(pixels.height, picture.height);
        // The size is asserted before the pixels are walked, so a short or empty buffer cannot
        // pass the loop below by having nothing to check.
        ASSERT_EQ(pixels.argb.size(), Area(picture.width, picture.height));
        for (const std::uint32_t pixel : pixels.argb) ASSERT_EQ(pixel >> 24, 0xFFu);
    }
    // An unknown name yields an empty span here, whereas IconPictures throws for one.
    EXPECT_TRUE(ResourceBytes("NOSUCH").empty());
    EXPECT_TRUE(ResourceBytes("").empty());
}

TEST(ResourceBytes, ColoursComeOutInTheirChannels) {
    // The blue disc of the information sign, left of the letter: a red/blue swap shows here.
    const Pixels info = DecodePicture(ResourceBytes("INFO"), u"INFO");
    // With red and blue exchanged the pixel would be 0xFFFF9933, which is 204 away in both
    // channels and far outside the tolerance of 6.
    EXPECT_TRUE(Near(At(info, 8, 18), 0xFF3399FF, 6)) << std::hex << At(info, 8, 18);
    const Pixels black = DecodePicture(ResourceBytes("BLACK"), u"BLACK");
    for (const std::uint32_t pixel : black.argb) ASSERT_EQ(pixel, 0xFF000000u);
}

TEST(IconPictures, EverySizeSmallestFirstWithItsTransparency) {
    const struct {
        const char* name;
        std::vector<int> sizes;
    } icons[] = {
        {"MAINICON", {32, 48, 64, 96, 128}},
        {"WINDOWICON", {16}},
    };
    for (const auto& icon : icons) {
        SCOPED_TRACE(icon.name);
        const std::vector<Pixels> pictures = IconPictures(icon.name);
        // Asserted, not merely expected, because the loop indexes icon.sizes with the positions of
        // `pictures`.
        ASSERT_EQ(pictures.size(), icon.sizes.size());
        for (std::size_t i = 0; i < pictures.size(); ++i) {
            const Pixels& picture = pictures[i];
            const int size = icon.sizes[i];
            SCOPED_TRACE(size);
            EXPECT_EQ(picture.width, size);
            EXPECT_EQ(picture.height, size);
            // Clear around the camera, the dark blue of the lens opaque in its middle.
            EXPECT_EQ(At(picture, 0, 0) >> 24, 0u);
            EXPECT_EQ(At(picture, size - 1, size - 1) >> 24, 0u);
            // The lens centre sits at 146/256 of the height: 32 gives row 18 and 128 gives row 73.
            // For 16 the formula would give row 9, but the small picture is sampled at row 8
            // instead.
            const int lensY = size == 16 ? 8 : size * 146 / 256;
            EXPECT_TRUE(Near(At(picture, size / 2, lensY), 0xFF0A2A66, 4))
                << std::hex << At(picture, size / 2, lensY);
        }
    }
    EXPECT_THROW(IconPictures("NOSUCHICON"), base::Error);
}

TEST(DecodePicture, ReadsEachKindOfPng) {
    // Three pixels a row, so a row is no multiple of four bytes in any of the layouts.
    const struct {
        const char* label;
        png_uint_32 format;
        // Sample bytes row by row in the order of `format`; for the palette case each byte is an
        // index into the colormap.
        std::vector<unsigned char> samples;
        // Four bytes per entry, red, green, blue, alpha. Index 2 of the palette case is 200, 100,
        // 50, 128 and must decode to 0x80C86432.
        std::vector<unsigned char> colormap;
        // 0xAARRGGBB with colours not multiplied by alpha: the sample 10, 20, 30, 1 stays
        // 0x010A141E, and a fully transparent blue keeps its 0xFF.
        std::vector<std::uint32_t> expected;
    } cases[] = {
        {"RGB",
         PNG_FORMAT_RGB,
         {255, 0, 0, 0, 255, 0, 0, 0, 255, 1, 2, 3, 250, 251, 252, 0, 0, 0},
         {},
         {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFF010203, 0xFFFAFBFC, 0xFF000000}},
        {"RGBA",
         PNG_FORMAT_RGBA,
         {255, 0,  0,  255, 0,   255, 0,   128, 0, 0, 255, 0,
          10,  20, 30, 1,   250, 251, 252, 254, 0, 0, 0,   255},
         {},
         {0xFFFF0000, 0x8000FF00, 0x000000FF, 0x010A141E, 0xFEFAFBFC, 0xFF000000}},
        {"grey",
         PNG_FORMAT_GRAY,
         {0, 1, 127, 128, 254, 255},
         {},
         {0xFF000000, 0xFF010101, 0xFF7F7F7F, 0xFF808080, 0xFFFEFEFE, 0xFFFFFFFF}},
        {"grey and alpha",
         PNG_FORMAT_GA,
         {0, 255, 50, 0, 100, 128, 150, 1, 200, 254, 255, 255},
         {},
         {0xFF000000, 0x00323232, 0x80646464, 0x01969696, 0xFEC8C8C8, 0xFFFFFFFF}},
        {"palette with transparency",
         PNG_FORMAT_RGBA_COLORMAP,
         {0, 1, 2, 2, 1, 0},
         {51, 153, 255, 255, 0, 0, 0, 0, 200, 100, 50, 128},
         {0xFF3399FF, 0x00000000, 0x80C86432, 0x80C86432, 0x00000000, 0xFF3399FF}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const Bytes png = WritePng(c.format, 3, 2, c.samples, c.colormap);
        const Pixels pixels = DecodePicture(png, u"png");
        EXPECT_EQ(pixels.width, 3);
        EXPECT_EQ(pixels.height, 2);
        EXPECT_EQ(pixels.argb, c.expected);
    }
}

TEST(DecodePicture, ReadsColourAndGreyJpegOpaque) {
    const struct {
        const char* label;
        int pixelFormat;
        int subsampling;
        std::vector<unsigned char> sample;
        std::uint32_t expected;
    } cases[] = {
        {"colour", TJPF_RGB, TJSAMP_444, {0x33, 0x99, 0xFF}, 0xFF3399FF},
        {"grey", TJPF_GRAY, TJSAMP_GRAY, {0x80}, 0xFF808080},
    };
    // Both sides are smaller than JPEG's 8 by 8 block, so the decoder has to cut the padding of
    // the block away.
    constexpr int kWidth = 5, kHeight = 3;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<unsigned char> samples;
        for (int i = 0; i < kWidth * kHeight; ++i) {
            samples.insert(samples.end(), c.sample.begin(), c.sample.end());
        }
        const Pixels pixels =
            DecodePicture(WriteJpeg(kWidth, kHeight, c.pixelFormat, c.subsampling, samples), u"j");
        EXPECT_EQ(pixels.width, kWidth);
        EXPECT_EQ(pixels.height, kHeight);
        ASSERT_EQ(pixels.argb.size(), Area(kWidth, kHeight));
        for (const std::uint32_t pixel : pixels.argb) {
            // Checked apart from the colour because Near would also let an alpha of 0xFE through.
            EXPECT_EQ(pixel >> 24, 0xFFu);
            EXPECT_TRUE(Near(pixel, c.expected, 1)) << std::hex << pixel;
        }
    }
}

TEST(DecodePicture, RefusesWhatIsNoWholePictureNamingIt) {
    // The embedded PNG and JPEG that the broken variants below are made from. The PNG is 16 pixels
    // high, which is why the too wide case expects 16385×16.
    const Bytes png = Copy(ResourceBytes("WINDOWICON/1"));
    const Bytes jpeg = Copy(ResourceBytes("ARROWS"));

    Bytes badCrc = png;
    badCrc[png.size() / 2] ^= std::byte{0x55};  // inside the pixel data
    // IHDR with a width past the limit and a CRC that still holds, so only the size is wrong.
    Bytes tooWide = png;
    // In a PNG the 8-byte signature and the 4-byte chunk length come first, so the IHDR type is at
    // 12, the width at 16, the height at 20 and the CRC at 29. That CRC covers the type and 13
    // data bytes, 17 in all, and must be computed after the width is written.
    PutBigEndian(&tooWide[16], 16385, 4);
    PutBigEndian(&tooWide[29], Crc32(&tooWide[12], 17), 4);
    // Within the limits, but more pixels than a file this small can hold: refused before the
    // 256 MiB its header asks for are allocated.
    Bytes tooManyForItsBytes = png;
    PutBigEndian(&tooManyForItsBytes[16], 8192, 4);
    PutBigEndian(&tooManyForItsBytes[20], 8192, 4);
    PutBigEndian(&tooManyForItsBytes[29], Crc32(&tooManyForItsBytes[12], 17), 4);
    // A frame header claiming more pixels in all than allowed, each side under the limit.
    Bytes tooMany = jpeg;
    // Looks for the baseline frame header, FF C0, starting after the two-byte start marker. After
    // the marker come a two-byte length and one byte of precision, so the height is at +5 and the
    // width at +7; the bound keeps the last byte written, +8, inside the file. If no header were
    // found, the JPEG would stay whole, decode, and fail its case.
    for (std::size_t i = 2; i + 8 < tooMany.size(); ++i) {
        if (tooMany[i] == std::byte{0xFF} && tooMany[i + 1] == std::byte{0xC0}) {
            PutBigEndian(&tooMany[i + 5], 8193, 2);
            PutBigEndian(&tooMany[i + 7], 8193, 2);
            break;
        }
    }
    // Length comes from strlen, so the literals must hold no zero byte. In the "\xFF\xD8garbage"
    // literal the second escape ends at the g, which is not a hexadecimal digit.
    const auto text = [](const char* s) {
        return Bytes(reinterpret_cast<const std::byte*>(s),
                     reinterpret_cast<const std::byte*>(s) + std::strlen(s));
    };

    const struct {
        const char* label;
        Bytes bytes;
        const char* reason;
    } cases[] = {
        {"nothing", {}, "это не JPEG и не PNG"},
        {"a GIF", text("GIF89a"), "это не JPEG и не PNG"},
        {"PNG signature alone", Bytes(png.begin(), png.begin() + 8), "повреждённый PNG"},
        {"PNG cut in half", Bytes(png.begin(), png.begin() + std::ssize(png) / 2),
         "повреждённый PNG"},
        {"PNG with a damaged chunk", badCrc, "повреждённый PNG"},
        {"PNG wider than allowed", tooWide, "недопустимый размер 16385×16"},
        {"PNG of more pixels than its bytes can hold", tooManyForItsBytes,
         "недопустимый размер 8192×8192"},
        {"JPEG start marker alone", Bytes(jpeg.begin(), jpeg.begin() + 2), "повреждённый JPEG"},
        {"JPEG cut in half", Bytes(jpeg.begin(), jpeg.begin() + std::ssize(jpeg) / 2),
         "повреждённый JPEG"},
        {"JPEG start marker and noise", text("\xFF\xD8garbage garbage garbage"),
         "повреждённый JPEG"},
        {"JPEG of too many pixels", tooMany, "недопустимый размер 8193×8193"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // A picture that decodes after all gives an empty string, in which neither text below is
        // found, so an accepted picture fails the case too.
        const std::string error = ErrorOf(c.bytes);
        EXPECT_NE(error.find("Не удалось загрузить картинку «ПРОБА»: "), std::string::npos)
            << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

// Every cut and every flipped byte of a real file either decodes to the right size or is
// refused: never a crash, a hang or a half picture passed off as whole.
TEST(DecodePicture, SurvivesEveryCutAndFlippedByte) {
    for (const char* name : {"WINDOWICON/1", "ARROWS"}) {
        SCOPED_TRACE(name);
        const Bytes whole = Copy(ResourceBytes(name));
        const Pixels expected = DecodePicture(whole, u"whole");
        // The cut stops one byte short of the whole file, so each input here really lacks
        // something, starting with no bytes at all.
        for (std::size_t cut = 0; cut < whole.size(); ++cut) {
            try {
                // Only the closing chunk of a PNG can go without a pixel lost.
                EXPECT_EQ(DecodePicture(std::span(whole).first(cut), u"cut").argb, expected.argb)
                    << "cut at " << cut;
            } catch (const base::Error&) {
            }
        }
        for (std::size_t at = 0; at < whole.size(); ++at) {
            Bytes flipped = whole;
            flipped[at] ^= std::byte{0xFF};
            try {
                const Pixels pixels = DecodePicture(flipped, u"flipped");
                // A flipped byte may change the size or the colours without making the file
                // invalid, so only the agreement between the stated size and the pixel buffer is
                // required. The empty handler accepts a refusal; another exception type would fail
                // the test.
                EXPECT_EQ(pixels.argb.size(), Area(pixels.width, pixels.height));
            } catch (const base::Error&) {
            }
        }
    }
}

}  // namespace
}  // namespace pixels
