#pragma once
// A face's glyphs, each loaded and rendered once, the way Xft loads and renders them from the
// matched pattern: the windows redraw the same few texts again and again.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "base/Owned.h"
#include "ui/raster/FontMatch.h"

namespace raster {

struct Glyph {
    int advance = 0;  // in whole pixels, as Xft rounds it
    int left = 0;     // the coverage's left edge from the pen
    int top = 0;      // its top row above the baseline
    int width = 0;
    int rows = 0;
    // 0 to 255 for each pixel, rows top first; for each of red, green and blue in turn where the
    // face is drawn for an LCD's subpixels.
    std::vector<std::uint8_t> coverage;
};

inline void DoneFace(FT_Face face) noexcept { FT_Done_Face(face); }
using OwnedFace = base::Owned<FT_Face, DoneFace>;

class Glyphs {
public:
    // The matched face opened and set to its size; throws base::Error(FontNotCreated).
    explicit Glyphs(const FontMatch& match);

    FT_Face Face() const noexcept { return face_.get(); }
    // How many coverage values each pixel has: 1, or 3 for an LCD's subpixels.
    int Channels() const noexcept { return match_->subpixels == Subpixels::None ? 1 : 3; }
    // The glyph that shows the character: the face's missing glyph where it has none. The
    // reference stays valid as long as the cache.
    const Glyph& Of(char32_t character);

private:
    Glyph Load(char32_t character) const;

    const FontMatch* match_;
    OwnedFace face_;
    int fixedAdvance_ = 0;
    std::unordered_map<char32_t, Glyph> glyphs_;
};

}  // namespace raster
