#pragma once
// A text's glyphs summed into one mask and laid over the target through it in a solid colour,
// as the X server composites Xft's text (Render's Over with a solid source, 8 bits a channel):
// where two glyphs touch, their coverage is added and the pixel blended once.
#include <cstdint>
#include <span>
#include <vector>

#include "base/Geometry.h"
#include "ui/raster/Glyphs.h"
#include "ui/raster/Target.h"

namespace raster {

struct PlacedGlyph {
    const Glyph* glyph;
    base::Bounds box;  // its coverage's place on the target
};

class Mask {
public:
    // The glyphs' coverage within the box (one value a pixel, or `channels` of them), added up.
    void Sum(std::span<const PlacedGlyph> glyphs, base::Bounds box, int channels);
    // The colour laid over the target's pixels of the box through the sum.
    void LayOver(const Target& target, std::uint32_t rgb) const;

private:
    std::vector<std::uint8_t> values_;
    base::Bounds box_;
    int channels_ = 1;
};

}  // namespace raster
