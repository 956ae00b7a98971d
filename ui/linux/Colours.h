#pragma once
// The system's display colours on Linux: those of Windows' standard scheme, which the windows
// were designed in, as 0xRRGGBB.
#include <cstdint>

#include "ui/Layout.h"

namespace ui {

constexpr std::uint32_t RgbOf(SysColour colour) noexcept {
    switch (colour) {
        case SysColour::WindowText:
        case SysColour::MenuText: return 0x000000;
        case SysColour::Highlight: return 0x0078D7;
        case SysColour::Window: return 0xFFFFFF;
    }
    return 0xFFFFFF;
}

}  // namespace ui
