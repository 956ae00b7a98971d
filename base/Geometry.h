#pragma once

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
    bool operator==(const Bounds&) const = default;
};

}  // namespace base
