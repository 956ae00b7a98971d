#include "ui/raster/FontMatch.h"

#include <map>
#include <type_traits>
#include <utility>

#include "base/Error.h"

namespace raster {

namespace {

// The windows are laid out for Tahoma. Fontconfig does not list the free Tahoma that comes with
// Wine's fonts, so the program adds it for itself alone, as the X11 build does.
void AddWineTahoma() {
    static const bool added = [] {
        constexpr const char* kFiles[] = {"/usr/share/wine/fonts/tahoma.ttf",
                                          "/usr/share/wine/fonts/tahomabd.ttf"};
        for (const char* file : kFiles) {
            FcConfigAppFontAddFile(nullptr, reinterpret_cast<const FcChar8*>(file));
        }
        return true;
    }();
    (void)added;
}

template <class Value>
void AddIfMissing(FcPattern* pattern, const char* object, Value value) {
    FcValue present;
    if (FcPatternGet(pattern, object, 0, &present) == FcResultMatch) return;
    if constexpr (std::is_same_v<Value, bool>) {
        FcPatternAddBool(pattern, object, value ? FcTrue : FcFalse);
    } else if constexpr (std::is_same_v<Value, int>) {
        FcPatternAddInteger(pattern, object, value);
    } else {
        FcPatternAddDouble(pattern, object, value);
    }
}

template <class Value, class Get>
Value Read(const FcPattern* pattern, const char* object, Value otherwise, Get get) {
    Value value{};
    return get(pattern, object, 0, &value) == FcResultMatch ? value : otherwise;
}

bool ReadBool(const FcPattern* pattern, const char* object, bool otherwise) {
    return Read<FcBool>(pattern, object, otherwise ? FcTrue : FcFalse, FcPatternGetBool) != FcFalse;
}

int ReadInt(const FcPattern* pattern, const char* object, int otherwise) {
    return Read<int>(pattern, object, otherwise, FcPatternGetInteger);
}

// What Xft adds to the asked pattern where neither it nor the configuration says otherwise, an
// X display's resources aside: the values Xft takes when a display sets none.
void AddXftDefaults(FcPattern* pattern) {
    AddIfMissing(pattern, FC_ANTIALIAS, true);
    AddIfMissing(pattern, FC_EMBOLDEN, false);
    AddIfMissing(pattern, FC_HINTING, true);
    AddIfMissing(pattern, FC_HINT_STYLE, FC_HINT_FULL);
    AddIfMissing(pattern, FC_AUTOHINT, false);
    // Xft asks the X server for the screen's subpixel order, which it rarely knows; a buffer the
    // compositor may scale or turn has none, and only the configuration can ask for subpixels.
    AddIfMissing(pattern, FC_RGBA, FC_RGBA_UNKNOWN);
    AddIfMissing(pattern, FC_LCD_FILTER, FC_LCD_DEFAULT);
    AddIfMissing(pattern, FC_MINSPACE, false);
    AddIfMissing(pattern, FC_DPI, 96.0);
    AddIfMissing(pattern, FC_SCALE, 1.0);
}

// The glyphs' load flags as Xft derives them from the matched pattern.
void ReadRendering(const FcPattern* match, FontMatch& font) {
    font.antialias = ReadBool(match, FC_ANTIALIAS, true);
    const int rgba = ReadInt(match, FC_RGBA, FC_RGBA_UNKNOWN);
    const bool horizontal = rgba == FC_RGBA_RGB || rgba == FC_RGBA_BGR;
    const bool vertical = rgba == FC_RGBA_VRGB || rgba == FC_RGBA_VBGR;
    if (font.antialias) {
        switch (rgba) {
            case FC_RGBA_RGB: font.subpixels = Subpixels::Rgb; break;
            case FC_RGBA_BGR: font.subpixels = Subpixels::Bgr; break;
            case FC_RGBA_VRGB: font.subpixels = Subpixels::VerticalRgb; break;
            case FC_RGBA_VBGR: font.subpixels = Subpixels::VerticalBgr; break;
            default: break;
        }
    }
    font.lcdFilter = ReadInt(match, FC_LCD_FILTER, FC_LCD_DEFAULT);

    FcMatrix* matrix = nullptr;
    if (FcPatternGetMatrix(match, FC_MATRIX, 0, &matrix) == FcResultMatch && matrix) {
        font.matrix = {static_cast<FT_Fixed>(0x10000L * matrix->xx),
                       static_cast<FT_Fixed>(0x10000L * matrix->xy),
                       static_cast<FT_Fixed>(0x10000L * matrix->yx),
                       static_cast<FT_Fixed>(0x10000L * matrix->yy)};
    }
    font.transform = font.matrix.xx != 0x10000 || font.matrix.xy != 0 || font.matrix.yx != 0 ||
                     font.matrix.yy != 0x10000;

    FT_Int32 flags = FT_LOAD_DEFAULT;
    const bool bitmaps = ReadBool(match, FC_EMBEDDED_BITMAP, false);
    if ((!bitmaps && font.antialias) || font.transform) flags |= FT_LOAD_NO_BITMAP;
    const int hintStyle = ReadInt(match, FC_HINT_STYLE, FC_HINT_FULL);
    if (!ReadBool(match, FC_HINTING, true) || hintStyle == FC_HINT_NONE) {
        flags |= FT_LOAD_NO_HINTING;
    }
    if (!font.antialias) {
        flags |= FT_LOAD_TARGET_MONO;
    } else if (hintStyle > FC_HINT_NONE && hintStyle < FC_HINT_FULL) {
        flags |= FT_LOAD_TARGET_LIGHT;
    } else if (horizontal) {
        flags |= FT_LOAD_TARGET_LCD;
    } else if (vertical) {
        flags |= FT_LOAD_TARGET_LCD_V;
    }
    if (ReadBool(match, FC_AUTOHINT, false)) flags |= FT_LOAD_FORCE_AUTOHINT;
    if (!ReadBool(match, FC_GLOBAL_ADVANCE, true)) flags |= FT_LOAD_IGNORE_GLOBAL_ADVANCE_WIDTH;
    font.loadFlags = flags;

    font.embolden = ReadBool(match, FC_EMBOLDEN, false);
    font.fixedPitch = ReadInt(match, FC_SPACING, FC_PROPORTIONAL) >= FC_MONO;
    font.charWidth = ReadInt(match, FC_CHARWIDTH, 0);
}

FontMatch Read(FcPattern* match) {
    FontMatch font;
    font.pattern = match;
    FcChar8* file = nullptr;
    double pixelSize = 0;
    if (FcPatternGetString(match, FC_FILE, 0, &file) != FcResultMatch || !file ||
        FcPatternGetDouble(match, FC_PIXEL_SIZE, 0, &pixelSize) != FcResultMatch) {
        throw base::Error(base::Failure::FontNotCreated);
    }
    font.file = reinterpret_cast<const char*>(file);
    font.index = ReadInt(match, FC_INDEX, 0);
    double aspect = 1.0;
    if (FcPatternGetDouble(match, FC_ASPECT, 0, &aspect) != FcResultMatch) aspect = 1.0;
    font.ySize = static_cast<FT_F26Dot6>(pixelSize * 64.0);
    font.xSize = static_cast<FT_F26Dot6>(pixelSize * aspect * 64.0);
    ReadRendering(match, font);
    FcCharSet* charset = nullptr;
    if (FcPatternGetCharSet(match, FC_CHARSET, 0, &charset) == FcResultMatch) {
        font.charset = charset;
    }
    return font;
}

// The configuration's substitutions, Xft's defaults, fontconfig's own, then the best match.
FcPattern* Match(const std::string& family, int pixelHeight) {
    FcPattern* asked =
        FcPatternBuild(nullptr, FC_FAMILY, FcTypeString, family.c_str(), FC_PIXEL_SIZE,
                       FcTypeDouble, static_cast<double>(pixelHeight), nullptr);
    if (!asked) throw base::Error(base::Failure::FontNotCreated);
    FcConfigSubstitute(nullptr, asked, FcMatchPattern);
    AddXftDefaults(asked);
    FcDefaultSubstitute(asked);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, asked, &result);
    FcPatternDestroy(asked);
    if (!match) throw base::Error(base::Failure::FontNotCreated);
    return match;
}

}  // namespace

const FontMatch& MatchFont(std::string_view family, int pixelHeight) {
    // Matching is the slow part of opening a face, and the windows ask for the same few faces
    // again and again. The patterns stay for the process: the matches' character sets are theirs.
    static auto* const matched = new std::map<std::pair<std::string, int>, FontMatch>;
    std::pair<std::string, int> key{std::string(family), pixelHeight};
    if (const auto found = matched->find(key); found != matched->end()) return found->second;
    AddWineTahoma();
    FcPattern* match = Match(key.first, pixelHeight);
    try {
        return matched->emplace(std::move(key), Read(match)).first->second;
    } catch (...) {
        FcPatternDestroy(match);
        throw;
    }
}

}  // namespace raster
