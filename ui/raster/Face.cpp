#include "ui/raster/Face.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "base/Text.h"
#include "ui/raster/FontMatch.h"
#include "ui/raster/Glyphs.h"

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

// a × b / 255, rounded as the X server's pixman rounds it.
std::uint32_t Multiply(std::uint32_t a, std::uint32_t b) {
    const std::uint32_t t = a * b + 0x80;
    return (t + (t >> 8)) >> 8;
}

// A solid colour through the coverage over the pixel: Render's Over, 8 bits a channel.
std::uint32_t Over(std::uint32_t pixel, std::uint32_t rgb, std::uint32_t coverage) {
    if (coverage == 0xFF) return rgb | kOpaque;
    const std::uint32_t rest = 0xFF - coverage;
    std::uint32_t out = kOpaque;
    for (int shift = 0; shift <= 16; shift += 8) {
        const std::uint32_t channel =
            Multiply((rgb >> shift) & 0xFF, coverage) + Multiply((pixel >> shift) & 0xFF, rest);
        out |= std::min<std::uint32_t>(channel, 0xFF) << shift;
    }
    return out;
}

struct Placed {
    const Glyph* glyph;
    base::Bounds box;  // its coverage's place on the target
};

}  // namespace

struct Face::State {
    explicit State(const FontMatch& match) : glyphs(match) {}

    Glyphs glyphs;
    int ascent = 0;
    int height = 0;
    // Kept between texts: the glyphs' places and their summed coverage.
    std::vector<Placed> placed;
    std::vector<std::uint8_t> mask;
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
    // The glyphs' coverage is summed first and laid on once, as the server composites a text
    // through one mask: where two glyphs touch, the pixel is blended once.
    State& state = *state_;
    state.placed.clear();
    const int baseline = top + state.ascent;
    int pen = left, boxLeft = 0, boxTop = 0, boxRight = 0, boxBottom = 0;
    ForEachCharacter(text, [&](char32_t c) {
        const Glyph& glyph = state.glyphs.Of(c);
        const base::Bounds box{pen + glyph.left, baseline - glyph.top, glyph.width, glyph.rows};
        pen += glyph.advance;
        if (box.Empty()) return;
        if (state.placed.empty()) {
            boxLeft = box.left, boxTop = box.top;
            boxRight = box.left + box.width, boxBottom = box.top + box.height;
        } else {
            boxLeft = std::min(boxLeft, box.left), boxTop = std::min(boxTop, box.top);
            boxRight = std::max(boxRight, box.left + box.width);
            boxBottom = std::max(boxBottom, box.top + box.height);
        }
        state.placed.push_back({&glyph, box});
    });
    const base::Bounds ink =
        base::Intersection({boxLeft, boxTop, boxRight - boxLeft, boxBottom - boxTop}, area);
    if (state.placed.empty() || ink.Empty()) return;

    const auto inkWidth = static_cast<std::size_t>(ink.width);
    state.mask.assign(inkWidth * static_cast<std::size_t>(ink.height), 0);
    for (const Placed& placed : state.placed) {
        const base::Bounds part = base::Intersection(placed.box, ink);
        for (int y = part.top; y < part.top + part.height; ++y) {
            const std::uint8_t* from = placed.glyph->coverage.data() +
                                       static_cast<std::size_t>(y - placed.box.top) *
                                           static_cast<std::size_t>(placed.glyph->width) +
                                       static_cast<std::size_t>(part.left - placed.box.left);
            std::uint8_t* to = state.mask.data() +
                               static_cast<std::size_t>(y - ink.top) * inkWidth +
                               static_cast<std::size_t>(part.left - ink.left);
            for (int x = 0; x < part.width; ++x) {
                to[x] = static_cast<std::uint8_t>(std::min(to[x] + from[x], 0xFF));
            }
        }
    }
    for (int y = 0; y < ink.height; ++y) {
        const std::uint8_t* coverage = state.mask.data() + static_cast<std::size_t>(y) * inkWidth;
        std::uint32_t* row = target.Row(ink.top + y) + ink.left;
        for (int x = 0; x < ink.width; ++x) {
            if (coverage[x]) row[x] = Over(row[x], rgb, coverage[x]);
        }
    }
}

}  // namespace raster
