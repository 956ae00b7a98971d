#include "ui/raster/Glyphs.h"

#include <fontconfig/fcfreetype.h>
#include FT_SYNTHESIS_H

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

// The rendered bitmap as coverage: grays as they are, the bits of a monochrome one (a face
// drawn without antialiasing, an embedded bitmap) as none or full, a colour one by its alpha.
std::vector<std::uint8_t> CoverageOf(const FT_Bitmap& bitmap) {
    const auto width = static_cast<std::size_t>(bitmap.width);
    std::vector<std::uint8_t> coverage(width * bitmap.rows);
    for (unsigned y = 0; y < bitmap.rows; ++y) {
        const unsigned char* row =
            bitmap.pitch >= 0
                ? bitmap.buffer + static_cast<std::ptrdiff_t>(y) * bitmap.pitch
                : bitmap.buffer + static_cast<std::ptrdiff_t>(bitmap.rows - 1 - y) * -bitmap.pitch;
        std::uint8_t* to = coverage.data() + y * width;
        for (std::size_t x = 0; x < width; ++x) {
            switch (bitmap.pixel_mode) {
                case FT_PIXEL_MODE_MONO: to[x] = (row[x / 8] & (0x80 >> (x % 8))) ? 0xFF : 0; break;
                case FT_PIXEL_MODE_BGRA: to[x] = row[x * 4 + 3]; break;
                default: to[x] = row[x];
            }
        }
    }
    return coverage;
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
    // A pattern that asks for subpixels is drawn in gray all the same, with its load flags: the
    // widths stay Xft's, and a compositor may scale or turn the buffer.
    if (slot->format != FT_GLYPH_FORMAT_BITMAP &&
        FT_Render_Glyph(slot, match_->antialias ? FT_RENDER_MODE_NORMAL : FT_RENDER_MODE_MONO) !=
            0) {
        return {};
    }
    Glyph glyph;
    glyph.advance = fixedAdvance_ ? fixedAdvance_ : RoundedPixels(slot->advance.x);
    glyph.left = slot->bitmap_left;
    glyph.top = slot->bitmap_top;
    glyph.width = static_cast<int>(slot->bitmap.width);
    glyph.rows = static_cast<int>(slot->bitmap.rows);
    glyph.coverage = CoverageOf(slot->bitmap);
    return glyph;
}

}  // namespace raster
