#include "ui/win32/ErrorBox.h"

#include "ui/win32/Win32.h"

namespace win32 {

void ShowErrorBox(std::u16string_view caption, std::u16string_view text) {
    const std::wstring wideText = Wide(text);
    const std::wstring wideCaption = Wide(caption);
    // Modal to the whole program, whichever of its windows is active (or none, when hidden).
    const HWND owner = ::GetActiveWindow();
    ::MessageBoxW(owner, wideText.c_str(), wideCaption.c_str(),
                  MB_OK | MB_ICONERROR | (owner ? 0 : MB_TASKMODAL));
}

void ShowErrorBoxWithoutMemory(const char16_t* text) noexcept {
    ::MessageBoxW(nullptr, reinterpret_cast<const wchar_t*>(text), nullptr,
                  MB_OK | MB_ICONERROR | MB_TASKMODAL);
}

}  // namespace win32
