#pragma once
// The Windows virtual key codes the handlers are written against, from the keysyms both of
// Linux's window systems name keys by (X11's and xkbcommon's are the same numbers).
#include <cstdint>

#include "ui/Keys.h"

namespace ui {

// 0 for a key the program has no name for.
KeyCode VirtualKeyOf(std::uint32_t keysym) noexcept;

}  // namespace ui
