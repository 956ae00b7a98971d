#pragma once
// The face fontconfig finds for a family at a pixel height, and how its glyphs are loaded: both
// derived from the matched pattern as Xft derives them, so that a text here has the X11 build's
// widths and shapes.
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <string>
#include <string_view>

namespace raster {

// The order of an LCD's subpixels, where the pattern asks that text be drawn for them.
enum class Subpixels { None, Rgb, Bgr, VerticalRgb, VerticalBgr };

struct FontMatch {
    std::string file;
    int index = 0;         // the face's within its file
    FT_F26Dot6 xSize = 0;  // the size the face is set to, as Xft sets it
    FT_F26Dot6 ySize = 0;
    FT_Matrix matrix{0x10000, 0, 0, 0x10000};
    bool transform = false;
    FT_Int32 loadFlags = FT_LOAD_DEFAULT;
    bool antialias = true;
    Subpixels subpixels = Subpixels::None;
    int lcdFilter = FC_LCD_DEFAULT;  // FreeType's filter of the subpixels, by the same number
    bool embolden = false;
    bool fixedPitch = false;             // monospace or charcell: one advance for every glyph
    int charWidth = 0;                   // that advance where the pattern gives it
    const FcCharSet* charset = nullptr;  // the characters the face has (the pattern's)
    FcPattern* pattern = nullptr;        // the match, kept for the process
};

// Matched once per family and height and kept for the process; throws
// base::Error(base::Failure::FontNotCreated) where nothing matches.
const FontMatch& MatchFont(std::string_view family, int pixelHeight);

}  // namespace raster
