#pragma once
#include <string_view>

namespace win32 {

// The standard error report: the system's message box with the error icon, the text and an OK
// button, modal to the whole program. Returns when the user closes it.
void ShowErrorBox(std::u16string_view caption, std::u16string_view text);
// The same box with the system's own caption, for when no memory is left: it takes none.
void ShowErrorBoxWithoutMemory(const char16_t* text) noexcept;

}  // namespace win32
