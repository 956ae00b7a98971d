#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <utility>

#include "base/Error.h"
#include "ui/x11/Native.h"

namespace x11 {

namespace {

// Matching a font against fontconfig's configuration is the slow part of opening one, and the
// windows ask for the same few faces and sizes again and again: each is matched once.
XftFont* OpenFont(const std::string& family, int pixelHeight) {
    // Kept for the process, never destroyed.
    static auto* const matched = new std::map<std::pair<std::string, int>, FcPattern*>;
    const auto& x = X();
    FcPattern*& match = (*matched)[{family, pixelHeight}];
    if (!match) {
        FcPattern* asked =
            FcPatternBuild(nullptr, FC_FAMILY, FcTypeString, family.c_str(), FC_PIXEL_SIZE,
                           FcTypeDouble, static_cast<double>(pixelHeight), nullptr);
        if (!asked) return nullptr;
        FcResult result = FcResultNoMatch;
        match = XftFontMatch(x.display, x.screen, asked, &result);
        FcPatternDestroy(asked);
        if (!match) return nullptr;
    }
    FcPattern* pattern = FcPatternDuplicate(match);
    XftFont* font = pattern ? XftFontOpenPattern(x.display, pattern) : nullptr;
    // Xft takes the pattern over only when it opens a new font; a font it has open already comes
    // back with its own.
    if (pattern && (!font || font->pattern != pattern)) FcPatternDestroy(pattern);
    return font;
}

int Scaled(int fontUnits, int pixelSize, int unitsPerEm) {
    return static_cast<int>(std::lround(static_cast<double>(fontUnits) * pixelSize / unitsPerEm));
}

}  // namespace

XftFontNative::XftFontNative(std::u16string_view face, int pixelHeight)
    : font(OpenFont(base::ToUtf8(face), pixelHeight)) {
    if (!font) throw base::Error(base::Failure::FontNotCreated);
    XftFont* opened = font.get();
    // A text's height as Windows counts it: the font's own ascent and descent for Windows, each
    // rounded at this size. Xft's are a pixel or more smaller, and the layouts' dpi rule would
    // shrink every window for it.
    ascent = opened->ascent;
    height = opened->ascent + opened->descent;
    if (FT_Face ft = XftLockFace(opened)) {
        const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(ft, FT_SFNT_OS2));
        if (os2 && ft->units_per_EM && os2->usWinAscent) {
            ascent = Scaled(os2->usWinAscent, pixelHeight, ft->units_per_EM);
            height = ascent + Scaled(os2->usWinDescent, pixelHeight, ft->units_per_EM);
        }
        XftUnlockFace(opened);
    }
}

const XftFontNative& XftFontOf(const ui::Font& font) noexcept {
    return static_cast<const XftFontNative&>(font.GetNative());
}

ui::TextSize XftFontNative::Measure(std::u16string_view text) const {
    // Xft adds the advances up in a 16-bit field, which a long path overflows (some 3,000 wide
    // letters at 11 px): pieces short enough for it, added up here. Xft does not kern, so the
    // pieces' sum is the whole's width.
    constexpr std::size_t kPiece = 256;
    int width = 0;
    while (!text.empty()) {
        std::size_t length = std::min(text.size(), kPiece);
        if (length < text.size() && text[length] >= 0xDC00 && text[length] <= 0xDFFF) --length;
        const std::string utf8 = base::ToUtf8(text.substr(0, length));
        XGlyphInfo extents{};
        XftTextExtentsUtf8(X().display, font.get(), reinterpret_cast<const FcChar8*>(utf8.data()),
                           static_cast<int>(utf8.size()), &extents);
        width += extents.xOff;
        text.remove_prefix(length);
    }
    return {width, height};
}

}  // namespace x11
