#pragma once
// Where the system reports only presses, a double click is made from their timing the way
// Windows makes one: a second press soon enough and near enough to the first becomes a double
// click, and a third starts over.
#include <cstdint>
#include <cstdlib>

#include "ui/ClickRule.h"

namespace ui {

inline constexpr std::uint64_t kDoubleClickMs = 500;  // Windows' default double-click time
inline constexpr int kDoubleClickReach = 2;           // half of Windows' 4-pixel box

class PressTiming {
public:
    // The kind of a left press at (x, y), timeMs on any steadily rising clock.
    MouseEvent Press(int x, int y, std::uint64_t timeMs) noexcept {
        const bool twin = armed_ && timeMs - lastMs_ <= kDoubleClickMs &&
                          std::abs(x - lastX_) <= kDoubleClickReach &&
                          std::abs(y - lastY_) <= kDoubleClickReach;
        armed_ = !twin;
        lastMs_ = timeMs;
        lastX_ = x;
        lastY_ = y;
        return twin ? MouseEvent::LeftDoubleClick : MouseEvent::LeftDown;
    }
    // Another button or a key in between: no double click across it.
    void Reset() noexcept { armed_ = false; }

private:
    bool armed_ = false;
    std::uint64_t lastMs_ = 0;
    int lastX_ = 0, lastY_ = 0;
};

}  // namespace ui
