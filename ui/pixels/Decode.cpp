#include <png.h>
#include <turbojpeg.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "base/Error.h"
#include "base/Owned.h"
#include "base/Text.h"
#include "ui/pixels/Decode.h"

namespace pixels {

namespace {

constexpr std::array<unsigned char, 8> kPngMagic = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr std::array<unsigned char, 2> kJpegMagic = {0xFF, 0xD8};

// Deflate packs at most 1032 bytes into one, and a PNG's rows take at least a byte for every eight
// pixels: a PNG cannot hold more pixels than this many for each of its bytes. A small file that
// claims more is refused before the buffer its header asks for is allocated.
constexpr long long kMostPngPixelsPerByte = 8LL * 1032;

using OwnedTurbo = base::Owned<tjhandle, tjDestroy>;

// png_image holds libpng's state between the two read calls; it must be freed if we leave early.
struct PngImage : png_image {
    PngImage() : png_image{} { version = PNG_IMAGE_VERSION; }
    ~PngImage() { png_image_free(this); }
    PngImage(const PngImage&) = delete;
    PngImage& operator=(const PngImage&) = delete;
};

// The picture named what is refused for that reason; more holds the reason's values.
[[noreturn]] void Fail(std::u16string_view what, base::Failure reason,
                       std::vector<std::u16string> more = {}) {
    more.insert(more.begin(), std::u16string(what));
    throw base::Error(reason, std::move(more));
}

template <std::size_t N>
bool StartsWith(std::span<const std::byte> bytes, const std::array<unsigned char, N>& magic) {
    return bytes.size() >= N && std::memcmp(bytes.data(), magic.data(), N) == 0;
}

// Room for width × height pixels, once the size has proved sane.
Pixels Allocate(long long width, long long height, std::u16string_view what, PictureLimit limit) {
    if (width < 1 || height < 1 || width > limit.side || height > limit.side ||
        width * height > limit.pixels) {
        Fail(what, base::Failure::PictureBadSize,
             {base::FromUtf8(std::to_string(width)), base::FromUtf8(std::to_string(height))});
    }
    Pixels pixels{static_cast<int>(width), static_cast<int>(height), {}};
    pixels.argb.resize(static_cast<std::size_t>(width * height));
    return pixels;
}

// The JPEG decoder writes bytes R, G, B, X per pixel; this packs them where they lie, whatever
// the machine's byte order.
void PackRgbx(Pixels& pixels) {
    auto* bytes = reinterpret_cast<unsigned char*>(pixels.argb.data());
    for (std::uint32_t& pixel : pixels.argb) {
        const std::uint32_t alpha = 0xFFu;
        pixel =
            alpha << 24 | std::uint32_t{bytes[0]} << 16 | std::uint32_t{bytes[1]} << 8 | bytes[2];
        bytes += 4;
    }
}

Pixels DecodeJpeg(std::span<const std::byte> bytes, std::u16string_view what, PictureLimit limit) {
    const OwnedTurbo decoder(tjInitDecompress());
    if (!decoder) Fail(what, base::Failure::JpegNoMemory);
    const auto fail = [&] {
        Fail(what, base::Failure::JpegDamaged, {base::FromUtf8(tjGetErrorStr2(decoder.get()))});
    };
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto size = static_cast<unsigned long>(bytes.size());
    int width = 0, height = 0, subsampling = 0, colorspace = 0;
    if (tjDecompressHeader3(decoder.get(), data, size, &width, &height, &subsampling,
                            &colorspace) != 0) {
        fail();
    }
    // A stream of tables alone passes for a header of no size.
    if (width < 1 || height < 1) Fail(what, base::Failure::JpegEmpty);
    Pixels pixels = Allocate(width, height, what, limit);
    // libjpeg only warns of a cut stream and pads it with grey: stop there, the picture is refused
    // anyway. Limiting the scans stops a progressive JPEG built to take forever.
    constexpr int kFlags = TJFLAG_ACCURATEDCT | TJFLAG_STOPONWARNING | TJFLAG_LIMITSCANS;
    if (tjDecompress2(decoder.get(), data, size,
                      reinterpret_cast<unsigned char*>(pixels.argb.data()), width, 0, height,
                      TJPF_RGBX, kFlags) != 0) {
        fail();
    }
    PackRgbx(pixels);
    return pixels;
}

Pixels DecodePng(std::span<const std::byte> bytes, std::u16string_view what, PictureLimit limit) {
    PngImage image;
    const auto fail = [&] {
        Fail(what, base::Failure::PngDamaged, {base::FromUtf8(image.message)});
    };
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) fail();
    limit.pixels =
        std::min(limit.pixels, kMostPngPixelsPerByte * static_cast<long long>(bytes.size()));
    Pixels pixels = Allocate(image.width, image.height, what, limit);
    // libpng turns palette, grey, 16-bit and tRNS into plain 8-bit channels with straight alpha,
    // in the order that makes each pixel a 0xAARRGGBB word of this machine: no second pass.
    image.format = std::endian::native == std::endian::little ? PNG_FORMAT_BGRA : PNG_FORMAT_ARGB;
    if (!png_image_finish_read(&image, nullptr, pixels.argb.data(), 0, nullptr)) fail();
    return pixels;
}

}  // namespace

Pixels DecodePicture(std::span<const std::byte> bytes, std::u16string_view what,
                     PictureLimit limit) {
    if (StartsWith(bytes, kPngMagic)) return DecodePng(bytes, what, limit);
    if (StartsWith(bytes, kJpegMagic)) return DecodeJpeg(bytes, what, limit);
    Fail(what, base::Failure::NotJpegOrPng);
}

// An icon is embedded as one PNG per size, named "NAME/1", "NAME/2"… (see resources/).
std::vector<Pixels> IconPictures(std::string_view name) {
    const std::u16string what = base::FromUtf8(name);
    std::vector<Pixels> sizes;
    for (int part = 1;; ++part) {
        const auto bytes = ResourceBytes(std::string(name) + "/" + std::to_string(part));
        if (bytes.empty()) break;
        sizes.push_back(DecodePicture(bytes, what));
    }
    if (sizes.empty()) throw base::Error(base::Failure::NoIcon, {what});
    std::ranges::stable_sort(sizes, {}, [](const Pixels& p) { return p.width * p.height; });
    return sizes;
}

}  // namespace pixels
