/*
 * Resizes an icon and converts its pixels for a tray. FitIcon picks a source size and centres it
 * on a transparent canvas, and Sample computes each pixel there from the box of source pixels it
 * covers. The other functions work on finished pixels: they split them into bytes, blend them over
 * a background or premultiply them, using the same rounded division by 255 for the blending and
 * premultiplying.
 */
#include "ui/pixels/TrayPixels.h"

#include <algorithm>
#include <cmath>

namespace pixels {

namespace {

std::uint32_t Channel(std::uint32_t pixel, int shift) noexcept { return (pixel >> shift) & 0xFF; }

// a * b / 255, rounded.
std::uint32_t Scale(std::uint32_t a, std::uint32_t b) noexcept {
    // Divides by 255 without a division, for factors up to 255: 255 * 255 + 128 = 65153, plus 254
    // is 65407, and the shift gives 255.
    const std::uint32_t product = a * b + 128;
    return (product + (product >> 8)) >> 8;
}

// The average of the source pixels whose centres fall into one pixel of the scaled picture,
// weighted by their alpha so transparent pixels lend no colour; the nearest pixel when the
// picture grows and none does.
std::uint32_t Sample(const Pixels& source, double left, double top, double right,
                     double bottom) noexcept {
    // Pixel x has its centre at x + 0.5.
    const auto first = [](double from) { return static_cast<int>(std::ceil(from - 0.5)); };
    // The start is included and the end is not, so neighbouring boxes share no pixel: 0 to 2.5
    // takes pixels 0 and 1, and 2.5 to 5 begins at pixel 2.
    int x0 = std::max(first(left), 0), y0 = std::max(first(top), 0);
    int x1 = std::min(first(right), source.width), y1 = std::min(first(bottom), source.height);
    // A box from 0 to 0.5 holds no centre; its middle, 0.25, picks pixel 0. The clamp needs a
    // source at least one pixel wide and high.
    if (x1 <= x0 || y1 <= y0) {
        x0 = std::clamp(static_cast<int>((left + right) / 2), 0, source.width - 1);
        y0 = std::clamp(static_cast<int>((top + bottom) / 2), 0, source.height - 1);
        x1 = x0 + 1;
        y1 = y0 + 1;
    }
    // An opaque white pixel adds 65025 to each colour sum, so 32 bits would overflow after some
    // 66,000 of them.
    std::uint64_t a = 0, r = 0, g = 0, b = 0, count = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const std::uint32_t pixel =
                source.argb[static_cast<std::size_t>(y) * static_cast<std::size_t>(source.width) +
                            static_cast<std::size_t>(x)];
            const std::uint64_t alpha = Channel(pixel, 24);
            a += alpha;
            r += alpha * Channel(pixel, 16);
            g += alpha * Channel(pixel, 8);
            b += alpha * Channel(pixel, 0);
            ++count;
        }
    }
    // Wholly transparent: there is no colour to average, and the divisions below would be by zero.
    if (a == 0) return 0;
    const auto colour = [a](std::uint64_t sum) {
        return static_cast<std::uint32_t>((sum + a / 2) / a);
    };
    // Alpha is averaged over all the pixels, colour only by alpha: one opaque red and one
    // transparent pixel give alpha 128 with red still 255.
    const auto alpha = static_cast<std::uint32_t>((a + count / 2) / count);
    return alpha << 24 | colour(r) << 16 | colour(g) << 8 | colour(b);
}

}  // namespace

std::vector<std::uint8_t> NetworkOrderArgb(const Pixels& picture) {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(picture.argb.size() * 4);
    for (const std::uint32_t pixel : picture.argb) {
        for (const int shift : {24, 16, 8, 0}) {
            bytes.push_back(static_cast<std::uint8_t>(Channel(pixel, shift)));
        }
    }
    return bytes;
}

Pixels FitIcon(const std::vector<Pixels>& sizes, int width, int height) {
    // The pixels start as 0, which is transparent, so the margins need no further work. A negative
    // side counts as 0 here, or the cast would ask for an enormous buffer.
    Pixels fitted{width, height,
                  std::vector<std::uint32_t>(static_cast<std::size_t>(std::max(width, 0)) *
                                             static_cast<std::size_t>(std::max(height, 0)))};
    if (sizes.empty() || width <= 0 || height <= 0) return fitted;
    // The first match is the smallest, and the last entry the largest, only because the sizes come
    // smallest first.
    const auto big_enough = std::find_if(sizes.begin(), sizes.end(), [&](const Pixels& p) {
        return p.width >= width && p.height >= height;
    });
    const Pixels& source = big_enough != sizes.end() ? *big_enough : sizes.back();
    if (source.width <= 0 || source.height <= 0) return fitted;

    // The tighter side decides: 32 x 16 into 24 x 24 scales by 0.75 to 24 x 12, with six empty
    // rows above and below.
    const double scale = std::min(static_cast<double>(width) / source.width,
                                  static_cast<double>(height) / source.height);
    // A very thin picture could round to no pixels at all, and the steps below divide by these
    // sides.
    const int w = std::max(1, static_cast<int>(std::lround(source.width * scale)));
    const int h = std::max(1, static_cast<int>(std::lround(source.height * scale)));
    const int left = (width - w) / 2, top = (height - h) / 2;
    const double step_x = static_cast<double>(source.width) / w;
    const double step_y = static_cast<double>(source.height) / h;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            fitted.argb[static_cast<std::size_t>(top + y) * static_cast<std::size_t>(width) +
                        static_cast<std::size_t>(left + x)] =
                Sample(source, x * step_x, y * step_y, (x + 1) * step_x, (y + 1) * step_y);
        }
    }
    return fitted;
}

// The background's top byte is ignored and the result's is 0. White at alpha 128 over black gives
// 0x808080.
std::uint32_t Over(std::uint32_t argb, std::uint32_t background) noexcept {
    const std::uint32_t alpha = Channel(argb, 24);
    std::uint32_t result = 0;
    for (const int shift : {16, 8, 0}) {
        const std::uint32_t mixed =
            Scale(Channel(argb, shift), alpha) + Scale(Channel(background, shift), 255 - alpha);
        result |= std::min<std::uint32_t>(mixed, 255) << shift;
    }
    return result;
}

// No colour channel ends up above alpha: 0x80FF0000 becomes 0x80800000, and a pixel with alpha 0
// becomes 0 whatever its colour.
std::uint32_t Premultiplied(std::uint32_t argb) noexcept {
    const std::uint32_t alpha = Channel(argb, 24);
    return alpha << 24 | Scale(Channel(argb, 16), alpha) << 16 |
           Scale(Channel(argb, 8), alpha) << 8 | Scale(Channel(argb, 0), alpha);
}

}  // namespace pixels
