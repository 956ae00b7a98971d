#pragma once
#include <algorithm>

namespace base {

// A box in pixels: a control's within its form, or a part of the screen or of a bitmap.
struct Bounds {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;

    bool Contains(int x, int y) const noexcept {
        return x >= left && x < left + width && y >= top && y < top + height;
    }
    bool Empty() const noexcept { return width <= 0 || height <= 0; }
    bool operator==(const Bounds&) const = default;
};

// The part two boxes share; empty when none.
inline Bounds Intersection(const Bounds& a, const Bounds& b) noexcept {
    const int left = std::max(a.left, b.left), top = std::max(a.top, b.top);
    const int right = std::min(a.left + a.width, b.left + b.width);
    const int bottom = std::min(a.top + a.height, b.top + b.height);
    return {left, top, std::max(right - left, 0), std::max(bottom - top, 0)};
}

}  // namespace base
