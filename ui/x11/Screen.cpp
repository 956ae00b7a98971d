#include "ui/x11/Screen.h"

#include <X11/Xatom.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <string_view>

#include "ui/LayoutScale.h"
#include "ui/x11/X11.h"

namespace x11 {

namespace {

// Xft.dpi from the resources the desktop publishes on the root window, read afresh; 0 when unset.
int ResourceDpi() {
    const std::string text = TextProperty(X().root, XA_RESOURCE_MANAGER, XA_STRING);
    const std::string_view resources = text;
    int dpi = 0;
    constexpr std::string_view key = "Xft.dpi:";
    for (std::size_t at = 0; at < resources.size();) {
        const std::size_t end = std::min(resources.find('\n', at), resources.size());
        const std::string_view line = resources.substr(at, end - at);
        if (line.starts_with(key)) {
            const std::string value(line.substr(key.size()));
            dpi = static_cast<int>(std::lround(std::strtod(value.c_str(), nullptr)));
        }
        at = end + 1;
    }
    return dpi;
}

}  // namespace

int PixelsPerInch() {
    // The server's own figure comes from an invented screen size: the desktop's setting counts.
    const int dpi = ResourceDpi();
    return dpi > 0 ? dpi : ui::kDesignDpi;
}

}  // namespace x11
