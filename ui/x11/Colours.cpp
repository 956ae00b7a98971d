// The system's display colours: those of Windows' standard scheme, which the windows were
// designed in.
#include <array>

#include "ui/x11/Native.h"

namespace x11 {

namespace {

XRenderColor RenderColourOf(ui::SysColour colour) {
    const auto rgb = [](unsigned short r, unsigned short g, unsigned short b) {
        return XRenderColor{static_cast<unsigned short>(r * 257),
                            static_cast<unsigned short>(g * 257),
                            static_cast<unsigned short>(b * 257), 0xFFFF};
    };
    switch (colour) {
        case ui::SysColour::WindowText:
        case ui::SysColour::MenuText: return rgb(0, 0, 0);
        case ui::SysColour::Highlight: return rgb(0, 120, 215);
        case ui::SysColour::Window: return rgb(255, 255, 255);
    }
    return rgb(255, 255, 255);
}

}  // namespace

const XftColor& XftColourOf(ui::SysColour colour) {
    static std::array<XftColor, 4> colours = [] {
        std::array<XftColor, 4> all{};
        const auto& x = X();
        for (std::size_t i = 0; i < all.size(); ++i) {
            const XRenderColor value = RenderColourOf(static_cast<ui::SysColour>(i));
            XftColorAllocValue(x.display, x.visual, x.colormap, &value, &all[i]);
        }
        return all;
    }();
    return colours[static_cast<std::size_t>(colour)];
}

unsigned long PixelOf(ui::SysColour colour) { return XftColourOf(colour).pixel; }

}  // namespace x11
