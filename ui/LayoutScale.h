#pragma once
// Layouts are designed at 96 dpi, where the form font (11 px Tahoma) is 13 pixels high. On load the
// form font follows the display's dpi; when the font then measures other than 13 pixels, every
// position, size and font of the layout follows the font, so texts keep fitting their places.
#include "base/Geometry.h"

namespace ui {

inline constexpr int kDesignDpi = 96;
inline constexpr int kDesignTextHeight = 13;
// What the designs leave between the end of their widest text and the window's right edge.
inline constexpr int kDesignTextMargin = 6;

// value * numerator / denominator, rounded half away from zero (Windows' MulDiv); -1 on a zero
// denominator or overflow, as there.
int MulDiv(int value, int numerator, int denominator) noexcept;

// The form font's pixel height on a display of the given dpi.
int FormFontHeight(int designPixels, int dpi) noexcept;

class LayoutScale {
public:
    LayoutScale() = default;
    // The scale for a form font that measures textHeight pixels at the display's dpi.
    static LayoutScale ForTextHeight(int textHeight) noexcept;

    // The design itself: nothing moves, nothing grows.
    bool IsDesign() const noexcept { return numerator_ == denominator_; }
    int Numerator() const noexcept { return numerator_; }
    int Denominator() const noexcept { return denominator_; }

    int operator()(int value) const noexcept { return MulDiv(value, numerator_, denominator_); }
    base::Bounds operator()(base::Bounds b) const noexcept {
        return {(*this)(b.left), (*this)(b.top), (*this)(b.width), (*this)(b.height)};
    }

private:
    LayoutScale(int numerator, int denominator)
        : numerator_(numerator), denominator_(denominator) {}
    int numerator_ = 1;
    int denominator_ = 1;
};

}  // namespace ui
