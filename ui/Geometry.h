#pragma once

namespace ui {

// A control's box in client pixels of its form.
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

}  // namespace ui
