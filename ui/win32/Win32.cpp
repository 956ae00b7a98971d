#include "ui/win32/Win32.h"

namespace win32 {

int ColourIndex(ui::SysColour colour) noexcept {
    switch (colour) {
        case ui::SysColour::WindowText: return COLOR_WINDOWTEXT;
        case ui::SysColour::MenuText: return COLOR_MENUTEXT;
        case ui::SysColour::Highlight: return COLOR_HIGHLIGHT;
        case ui::SysColour::Window: return COLOR_WINDOW;
    }
    return COLOR_WINDOW;
}

HINSTANCE Instance() noexcept { return ::GetModuleHandleW(nullptr); }

UINT TaskbarCreatedMessage() noexcept {
    static const UINT message = ::RegisterWindowMessageW(L"TaskbarCreated");
    return message;
}

OwnedScreenDc ScreenDc() {
    OwnedScreenDc dc(::GetDC(nullptr));
    if (!dc) ThrowLastError(base::Failure::NoScreenAccess);
    return dc;
}

}  // namespace win32
