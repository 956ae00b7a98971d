#pragma once
// A regular face at a pixel height, found through fontconfig as Xft finds it, its glyphs loaded
// by FreeType as Xft loads them and laid over the target as the X server lays Xft's text: the
// same widths as the X11 build, and its pixels within one step of each colour. Measuring and
// drawing fill the face's cache of glyphs: a face serves one thread.
#include <cstdint>
#include <memory>
#include <string_view>

#include "base/Geometry.h"
#include "ui/raster/Target.h"

namespace raster {

class Face {
public:
    // Throws base::Error(base::Failure::FontNotCreated) where no face can be opened.
    Face(std::string_view family, int pixelHeight);
    ~Face();
    Face(Face&&) noexcept;
    Face& operator=(Face&&) noexcept;

    // Windows' ascent at this size: the baseline's distance from the top of the text box.
    int Ascent() const noexcept;
    // The text box's height as Windows counts it: its ascent and descent, each rounded.
    int Height() const noexcept;
    // The text's advance, as Xft adds it up: each glyph's advance rounded to a pixel, no kerning.
    int Width(std::u16string_view text) const;
    // The text in the colour (0x00RRGGBB), the text box's top left corner at (left, top): the
    // baseline lies at top + Ascent(). Clipped to the clip box and the target.
    void Draw(const Target& target, int left, int top, std::u16string_view text, std::uint32_t rgb,
              base::Bounds clip) const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace raster
