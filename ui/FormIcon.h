#pragma once
// Which icon a form shows. A form's own icon is drawn at one small size; where the system asks
// for small icons of another size (another dpi) that one would be stretched, so the form shows
// the application icon instead, which comes in many sizes and is chosen at the size asked.
#include <string_view>

#include "ui/LayoutScale.h"

namespace ui {

inline constexpr std::u16string_view kApplicationIcon = u"MAINICON";
// The size forms' own icons are drawn at: the system's small icons at the design's dpi.
inline constexpr int kOwnIconSize = 16;

// What the system asks small icons to be at a dpi, where it does not say so itself.
inline int SmallIconSize(int dpi) noexcept { return MulDiv(kOwnIconSize, dpi, kDesignDpi); }

// The icon resource for a form whose own icon is `own` (empty: none), when the system's small
// icons are smallIconSize pixels.
constexpr std::u16string_view FormIcon(std::u16string_view own, int smallIconSize) noexcept {
    return own.empty() || smallIconSize != kOwnIconSize ? kApplicationIcon : own;
}

}  // namespace ui
