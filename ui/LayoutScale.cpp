/*
 * Scales whole numbers with halves rounded away from zero, first for the form font's height, then,
 * by its measured height, for the layout.
 */
#include "ui/LayoutScale.h"

#include <cstdint>
#include <limits>

namespace ui {

int MulDiv(int value, int numerator, int denominator) noexcept {
    if (denominator == 0) return -1;
    const std::int64_t product = std::int64_t{value} * numerator;
    const bool negative = (product < 0) != (denominator < 0);
    const std::int64_t magnitude = product < 0 ? -product : product;
    // Rounding works on magnitudes: 11 pixels at 120 dpi is 1320 + 48 over 96, which gives 14.
    const std::int64_t divisor = denominator < 0 ? -std::int64_t{denominator} : denominator;
    // cppcheck-suppress zerodivcond  // a zero denominator returned above
    const std::int64_t rounded = (magnitude + divisor / 2) / divisor;
    if (rounded > std::numeric_limits<int>::max()) return -1;
    return static_cast<int>(negative ? -rounded : rounded);
}

int FormFontHeight(int designPixels, int dpi) noexcept {
    return MulDiv(designPixels, dpi, kDesignDpi);
}

LayoutScale LayoutScale::ForTextHeight(int textHeight) noexcept {
    // An unusable measurement leaves the layout unscaled; 16 gives 16/13, turning 100 into 123.
    if (textHeight <= 0 || textHeight == kDesignTextHeight) return {};
    return {textHeight, kDesignTextHeight};
}

}  // namespace ui
