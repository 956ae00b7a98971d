/*
 * Resizes an ARGB picture by area averaging: a new pixel is the mean of the source pixels it
 * covers, weighted by overlap. ScalePicture has Covers work out the overlaps of columns and rows
 * separately, then combines them for each new pixel. Lengths are counted in whole units, so
 * overlaps are exact and only the final means round.
 */
#include "ui/PictureScale.h"

#include <algorithm>
#include <cstdint>

namespace ui {

namespace {

// Which pixels of a row (or column) one new pixel covers, and by how much. With n source pixels of
// `numerator` units each, new pixel t spans units [t * denominator, (t + 1) * denominator).
struct Cover {
    int first = 0;
    // weights[i] belongs to source pixel first + i, in units of overlap.
    std::vector<std::int64_t> weights;
};

// At 3/2, two source pixels become three: they span units 0-3 and 3-6, the new ones 0-2, 2-4 and
// 4-6. The weights come out as {2} from pixel 0, {1, 1} from pixels 0 and 1, and {2} from pixel 1.
std::vector<Cover> Covers(int sourceSize, int targetSize, int numerator, int denominator) {
    std::vector<Cover> covers(static_cast<std::size_t>(targetSize));
    const std::int64_t end = std::int64_t{sourceSize} * numerator;
    for (int t = 0; t < targetSize; ++t) {
        const std::int64_t from = std::int64_t{t} * denominator;
        // The last pixel may reach past the source where the size was rounded up.
        const std::int64_t to = std::min(from + denominator, end);
        Cover& cover = covers[static_cast<std::size_t>(t)];
        // Held to the last source pixel, so that reads through first stay inside the picture.
        cover.first = static_cast<int>(std::min(from / numerator, std::int64_t{sourceSize} - 1));
        for (std::int64_t s = cover.first; s * numerator < to; ++s) {
            const std::int64_t overlap =
                std::min(to, (s + 1) * numerator) - std::max(from, s * numerator);
            cover.weights.push_back(std::max<std::int64_t>(overlap, 0));
        }
        if (cover.weights.empty()) cover.weights.push_back(1);
    }
    return covers;
}

std::uint64_t Channel(std::uint32_t pixel, int shift) noexcept { return (pixel >> shift) & 0xFF; }

}  // namespace

pixels::Pixels ScalePicture(const pixels::Pixels& source, const LayoutScale& scale) {
    if (scale.IsDesign() || source.width <= 0 || source.height <= 0) return source;
    const int width = scale(source.width), height = scale(source.height);
    // A side can round down to 0, and MulDiv gives -1 on overflow; neither can size the vectors
    // below.
    if (width <= 0 || height <= 0) return {};
    const int numerator = scale.Numerator(), denominator = scale.Denominator();
    const std::vector<Cover> columns = Covers(source.width, width, numerator, denominator);
    const std::vector<Cover> rows = Covers(source.height, height, numerator, denominator);

    pixels::Pixels scaled{width, height,
                          std::vector<std::uint32_t>(static_cast<std::size_t>(width) *
                                                     static_cast<std::size_t>(height))};
    const auto at = [&](int x, int y) {
        return source.argb[static_cast<std::size_t>(y) * static_cast<std::size_t>(source.width) +
                           static_cast<std::size_t>(x)];
    };
    for (int y = 0; y < height; ++y) {
        const Cover& row = rows[static_cast<std::size_t>(y)];
        for (int x = 0; x < width; ++x) {
            const Cover& column = columns[static_cast<std::size_t>(x)];
            // Sums of weight, of alpha and of each colour weighted by its alpha.
            std::uint64_t total = 0, a = 0, r = 0, g = 0, b = 0;
            for (std::size_t j = 0; j < row.weights.size(); ++j) {
                for (std::size_t i = 0; i < column.weights.size(); ++i) {
                    const auto weight =
                        static_cast<std::uint64_t>(row.weights[j] * column.weights[i]);
                    const std::uint32_t pixel =
                        at(column.first + static_cast<int>(i), row.first + static_cast<int>(j));
                    const std::uint64_t alpha = Channel(pixel, 24) * weight;
                    // Summed rather than taken as denominator squared, because pixels at the right
                    // and bottom edges may cover less.
                    total += weight;
                    a += alpha;
                    r += alpha * Channel(pixel, 16);
                    g += alpha * Channel(pixel, 8);
                    b += alpha * Channel(pixel, 0);
                }
            }
            std::uint32_t pixel = 0;
            // Colours are divided by the summed alpha, so transparent pixels don't tint the
            // result: opaque red and a clear pixel at weight 1 each give alpha (255 + 1) / 2 = 128
            // and red still 255. With no alpha at all the pixel stays 0, which also avoids
            // dividing by zero.
            if (a > 0 && total > 0) {
                const auto mean = [a](std::uint64_t sum) {
                    return static_cast<std::uint32_t>((sum + a / 2) / a);
                };
                const auto alpha = static_cast<std::uint32_t>((a + total / 2) / total);
                pixel = alpha << 24 | mean(r) << 16 | mean(g) << 8 | mean(b);
            }
            scaled.argb[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                        static_cast<std::size_t>(x)] = pixel;
        }
    }
    return scaled;
}

}  // namespace ui
