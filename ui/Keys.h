#pragma once
// Keyboard input as the forms see it: virtual key codes and the modifier state.
#include <cstdint>

namespace ui {

using KeyCode = std::uint16_t;

namespace keys {
inline constexpr KeyCode F12 = 123;
}

struct ShiftState {
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
};

}  // namespace ui
