#pragma once
#include <string_view>

namespace x11 {

// The standard error report: a modal box with the error icon, the text and an OK button, over
// the program's active window. Returns when the user closes it.
void ShowErrorBox(std::u16string_view caption, std::u16string_view text);

}  // namespace x11
