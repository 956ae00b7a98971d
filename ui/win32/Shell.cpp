#include "ui/Shell.h"

#include "ui/win32/Native.h"

namespace ui {

void ShellOpenMaximized(const Form& owner, std::u16string_view target) noexcept {
    const std::wstring wide = win32::Wide(target);
    ::ShellExecuteW(WindowOf(owner), L"open", wide.c_str(), nullptr, nullptr, SW_SHOWMAXIMIZED);
}

}  // namespace ui
