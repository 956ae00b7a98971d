#include "ui/raster/Glyphs.h"

#include <fontconfig/fcfreetype.h>
#include FT_LCD_FILTER_H
#include FT_SYNTHESIS_H

#include <algorithm>
#include <cstddef>

#include "base/Error.h"

namespace raster {

namespace {

// One FreeType library for the process, as Xft keeps one.
FT_Library Library() {
    static FT_Library const library = [] {
        FT_Library made = nullptr;
        if (FT_Init_FreeType(&made) != 0) throw base::Error(base::Failure::FontNotCreated);
        return made;
    }();
    return library;
}

// Xft rounds each advance to whole pixels: floor((advance + ½) px).
int RoundedPixels(FT_Pos value) { return static_cast<int>((value + 32) >> 6); }

// A row of the bitmap, counted from the top whichever way its rows are stored.
const unsigned char* RowOf(const FT_Bitmap& bitmap, unsigned y) {
    const auto pitch = static_cast<std::ptrdiff_t>(bitmap.pitch);
    return pitch >= 0 ? bitmap.buffer + static_cast<std::ptrdiff_t>(y) * pitch
                      : bitmap.buffer + static_cast<std::ptrdiff_t>(bitmap.rows - 1 - y) * -pitch;
}

// One pixel of a bitmap of whole pixels: a gray as it is, a monochrome one's bit (a face drawn
// without antialiasing, an embedded bitmap) as none or full, a colour one's alpha.
std::uint8_t PixelOf(const FT_Bitmap& bitmap, const unsigned char* row, unsigned x) {
    switch (bitmap.pixel_mode) {
        case FT_PIXEL_MODE_MONO: return (row[x / 8] & (0x80 >> (x % 8))) ? 0xFF : 0;
        case FT_PIXEL_MODE_BGRA: return row[x * 4 + 3];
        default: return row[x];
    }
}

// The rendered bitmap as the glyph's coverage: one value a pixel, or, drawn for an LCD, one for
// each of its red, green and blue, from the subpixels in the LCD's order.
void FillCoverage(const FT_Bitmap& bitmap, Subpixels subpixels, Glyph& glyph) {
    const bool horizontal = bitmap.pixel_mode == FT_PIXEL_MODE_LCD;
    const bool vertical = bitmap.pixel_mode == FT_PIXEL_MODE_LCD_V;
    const bool reversed = subpixels == Subpixels::Bgr || subpixels == Subpixels::VerticalBgr;
    const unsigned width = horizontal ? bitmap.width / 3 : bitmap.width;
    const unsigned rows = vertical ? bitmap.rows / 3 : bitmap.rows;
    const unsigned channels = subpixels == Subpixels::None ? 1 : 3;
    glyph.width = static_cast<int>(width);
    glyph.rows = static_cast<int>(rows);
    glyph.coverage.resize(std::size_t{width} * rows * channels);
    std::uint8_t* to = glyph.coverage.data();
    for (unsigned y = 0; y < rows; ++y) {
        const unsigned char* row = RowOf(bitmap, vertical ? 3 * y : y);
        for (unsigned x = 0; x < width; ++x, to += channels) {
            if (horizontal || vertical) {
                std::uint8_t parts[3];
                for (unsigned i = 0; i < 3; ++i) {
                    parts[i] = horizontal ? row[3 * x + i] : RowOf(bitmap, 3 * y + i)[x];
                }
                to[0] = parts[reversed ? 2 : 0], to[1] = parts[1], to[2] = parts[reversed ? 0 : 2];
            } else {
                std::fill(to, to + channels, PixelOf(bitmap, row, x));
            }
        }
    }
}

// The mode Xft renders a pattern's outlines in.
FT_Render_Mode RenderMode(const FontMatch& match) {
    if (!match.antialias) return FT_RENDER_MODE_MONO;
    switch (match.subpixels) {
        case Subpixels::Rgb:
        case Subpixels::Bgr: return FT_RENDER_MODE_LCD;
        case Subpixels::VerticalRgb:
        case Subpixels::VerticalBgr: return FT_RENDER_MODE_LCD_V;
        case Subpixels::None: break;
    }
    return FT_RENDER_MODE_NORMAL;
}

}  // namespace

Glyphs::Glyphs(const FontMatch& match) : match_(&match) {
    if (FT_New_Face(Library(), match.file.c_str(), match.index, face_.put()) != 0) {
        throw base::Error(base::Failure::FontNotCreated);
    }
    FT_Face face = face_.get();
    if (FT_IS_SCALABLE(face)) {
        if (FT_Set_Char_Size(face, match.xSize, match.ySize, 0, 0) != 0) {
            throw base::Error(base::Failure::FontNotCreated);
        }
    } else if (face->num_fixed_sizes > 0) {
        // A bitmap face has its own sizes only: the nearest in height, then in width.
        const auto distance = [](FT_Pos a, FT_Pos b) { return a > b ? a - b : b - a; };
        int best = 0;
        for (int i = 1; i < face->num_fixed_sizes; ++i) {
            const FT_Bitmap_Size& size = face->available_sizes[i];
            const FT_Bitmap_Size& chosen = face->available_sizes[best];
            const FT_Pos height = distance(match.ySize, size.y_ppem);
            const FT_Pos bestHeight = distance(match.ySize, chosen.y_ppem);
            if (height < bestHeight ||
                (height == bestHeight &&
                 distance(match.xSize, size.x_ppem) < distance(match.xSize, chosen.x_ppem))) {
                best = i;
            }
        }
        const FT_Bitmap_Size& size = face->available_sizes[best];
        if (FT_Set_Char_Size(face, size.x_ppem, size.y_ppem, 0, 0) != 0) {
            throw base::Error(base::Failure::FontNotCreated);
        }
    }
    if (match.transform) {
        FT_Matrix matrix = match.matrix;
        FT_Set_Transform(face, &matrix, nullptr);
    }
    if (match.fixedPitch) {
        fixedAdvance_ = match.charWidth ? match.charWidth
                                        : static_cast<int>(face->size->metrics.max_advance >> 6);
    }
}

const Glyph& Glyphs::Of(char32_t character) {
    if (const auto found = glyphs_.find(character); found != glyphs_.end()) return found->second;
    return glyphs_.emplace(character, Load(character)).first->second;
}

Glyph Glyphs::Load(char32_t character) const {
    FT_Face face = face_.get();
    // Xft asks the face only for what the pattern's character set holds; the rest is glyph 0.
    const FT_UInt index = match_->charset && FcCharSetHasChar(match_->charset, character)
                              ? FcFreeTypeCharIndex(face, character)
                              : 0;
    // The filter that spreads each subpixel's ink over its neighbours, set as Xft sets it; a
    // FreeType built without it renders the subpixels unfiltered, for Xft too.
    if (match_->subpixels != Subpixels::None) {
        FT_Library_SetLcdFilter(Library(), static_cast<FT_LcdFilter>(match_->lcdFilter));
    }
    FT_Int32 flags = match_->loadFlags;
    FT_Error error = FT_Load_Glyph(face, index, flags);
    // No outline: the bitmap, rather than nothing.
    if (error != 0 && (flags & FT_LOAD_NO_BITMAP)) {
        flags &= ~FT_LOAD_NO_BITMAP;
        error = FT_Load_Glyph(face, index, flags);
    }
    if (error != 0) return {};
    FT_GlyphSlot slot = face->glyph;
    if (match_->embolden) FT_GlyphSlot_Embolden(slot);
    if (slot->format != FT_GLYPH_FORMAT_BITMAP && FT_Render_Glyph(slot, RenderMode(*match_)) != 0) {
        return {};
    }
    Glyph glyph;
    glyph.advance = fixedAdvance_ ? fixedAdvance_ : RoundedPixels(slot->advance.x);
    glyph.left = slot->bitmap_left;
    glyph.top = slot->bitmap_top;
    FillCoverage(slot->bitmap, match_->subpixels, glyph);
    return glyph;
}

}  // namespace raster
