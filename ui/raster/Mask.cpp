#include "ui/raster/Mask.h"

#include <algorithm>
#include <cstddef>

namespace raster {

namespace {

// a × b for sizes and places in memory, neither of them negative.
std::size_t Times(int a, int b) {
    return static_cast<std::size_t>(a) * static_cast<std::size_t>(b);
}

// a × b / 255, rounded as the X server's pixman rounds it.
std::uint32_t Multiply(std::uint32_t a, std::uint32_t b) {
    const std::uint32_t t = a * b + 0x80;
    return (t + (t >> 8)) >> 8;
}

// The colour over the pixel through the coverage of each of its red, green and blue, or one
// coverage for all three.
std::uint32_t Over(std::uint32_t pixel, std::uint32_t rgb, const std::uint8_t* coverage,
                   int channels) {
    std::uint32_t out = kOpaque;
    for (int i = 0; i < 3; ++i) {
        const int shift = 16 - 8 * i;  // red first, as the coverage has it
        const std::uint32_t part = coverage[channels == 3 ? i : 0];
        const std::uint32_t channel =
            Multiply((rgb >> shift) & 0xFF, part) + Multiply((pixel >> shift) & 0xFF, 0xFF - part);
        out |= std::min<std::uint32_t>(channel, 0xFF) << shift;
    }
    return out;
}

}  // namespace

void Mask::Sum(std::span<const PlacedGlyph> glyphs, base::Bounds box, int channels) {
    box_ = box;
    channels_ = channels;
    const std::size_t rowLength = Times(box.width, channels);
    values_.assign(rowLength * static_cast<std::size_t>(std::max(box.height, 0)), 0);
    for (const PlacedGlyph& placed : glyphs) {
        const base::Bounds part = base::Intersection(placed.box, box);
        const std::size_t glyphRow = Times(placed.glyph->width, channels);
        const std::size_t length = Times(part.width, channels);
        for (int y = part.top; y < part.top + part.height; ++y) {
            const std::uint8_t* from = placed.glyph->coverage.data() +
                                       Times(y - placed.box.top, 1) * glyphRow +
                                       Times(part.left - placed.box.left, channels);
            std::uint8_t* to = values_.data() + Times(y - box.top, 1) * rowLength +
                               Times(part.left - box.left, channels);
            for (std::size_t i = 0; i < length; ++i) {
                to[i] = static_cast<std::uint8_t>(std::min(to[i] + from[i], 0xFF));
            }
        }
    }
}

void Mask::LayOver(const Target& target, std::uint32_t rgb) const {
    const std::uint32_t full = channels_ == 3 ? 0xFFFFFF : 0xFF;
    const std::uint8_t* coverage = values_.data();
    for (int y = box_.top; y < box_.top + box_.height; ++y) {
        std::uint32_t* row = target.Row(y) + box_.left;
        for (int x = 0; x < box_.width; ++x, coverage += channels_) {
            std::uint32_t all = coverage[0];
            if (channels_ == 3) all = all << 16 | std::uint32_t{coverage[1]} << 8 | coverage[2];
            if (all == full) {
                row[x] = rgb | kOpaque;
            } else if (all != 0) {
                row[x] = Over(row[x], rgb, coverage, channels_);
            }
        }
    }
}

}  // namespace raster
