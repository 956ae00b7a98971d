#include "ui/raster/Face.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>
#include <vector>

#include "base/Text.h"
#include "ui/raster/FontMatch.h"
#include "ui/raster/Glyphs.h"
#include "ui/raster/Mask.h"

namespace raster {

namespace {

// A size in font units at the pixel height, rounded as Windows rounds it.
int Scaled(int fontUnits, int pixelHeight, int unitsPerEm) {
    return static_cast<int>(std::lround(static_cast<double>(fontUnits) * pixelHeight / unitsPerEm));
}

// The characters of a UTF-16 text, as its UTF-8 form for Xft has them.
template <class Each>
void ForEachCharacter(std::u16string_view text, Each each) {
    for (std::size_t i = 0; i < text.size();) each(base::NextCharacter(text, i));
}

}  // namespace

struct Face::State {
    explicit State(const FontMatch& match) : glyphs(match) {}

    Glyphs glyphs;
    int ascent = 0;
    int height = 0;
    // Kept between texts: the glyphs' places and their summed coverage.
    std::vector<PlacedGlyph> placed;
    Mask mask;
};

Face::Face(std::string_view family, int pixelHeight)
    : state_(std::make_unique<State>(MatchFont(family, pixelHeight))) {
    FT_Face face = state_->glyphs.Face();
    // A text's height as Windows counts it, as the X11 build's fonts have it: the font's own
    // ascent and descent for Windows, each rounded at this size; Xft's where the face has none.
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    if (os2 && face->units_per_EM && os2->usWinAscent) {
        state_->ascent = Scaled(os2->usWinAscent, pixelHeight, face->units_per_EM);
        state_->height =
            state_->ascent + Scaled(os2->usWinDescent, pixelHeight, face->units_per_EM);
    } else {
        state_->ascent = static_cast<int>(face->size->metrics.ascender >> 6);
        state_->height = state_->ascent - static_cast<int>(face->size->metrics.descender >> 6);
    }
}

Face::~Face() = default;
Face::Face(Face&&) noexcept = default;
Face& Face::operator=(Face&&) noexcept = default;

int Face::Ascent() const noexcept { return state_->ascent; }
int Face::Height() const noexcept { return state_->height; }

int Face::Width(std::u16string_view text) const {
    int width = 0;
    ForEachCharacter(text, [&](char32_t c) { width += state_->glyphs.Of(c).advance; });
    return width;
}

void Face::Draw(const Target& target, int left, int top, std::u16string_view text,
                std::uint32_t rgb, base::Bounds clip) const {
    const base::Bounds area = base::Intersection(clip, target.Bounds());
    if (area.Empty() || text.empty()) return;
    State& state = *state_;
    state.placed.clear();
    const int baseline = top + state.ascent;
    int pen = left;
    int inkLeft = INT_MAX, inkTop = INT_MAX, inkRight = INT_MIN, inkBottom = INT_MIN;
    ForEachCharacter(text, [&](char32_t c) {
        const Glyph& glyph = state.glyphs.Of(c);
        const base::Bounds box{pen + glyph.left, baseline - glyph.top, glyph.width, glyph.rows};
        pen += glyph.advance;
        if (box.Empty()) return;
        inkLeft = std::min(inkLeft, box.left), inkTop = std::min(inkTop, box.top);
        inkRight = std::max(inkRight, box.left + box.width);
        inkBottom = std::max(inkBottom, box.top + box.height);
        state.placed.push_back({&glyph, box});
    });
    if (state.placed.empty()) return;
    const base::Bounds ink =
        base::Intersection({inkLeft, inkTop, inkRight - inkLeft, inkBottom - inkTop}, area);
    if (ink.Empty()) return;

    state.mask.Sum(state.placed, ink, state.glyphs.Channels());
    state.mask.LayOver(target, rgb);
}

}  // namespace raster
