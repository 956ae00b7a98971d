#pragma once
#include <string_view>

namespace wayland {

// The standard error report: a modal box with the error sign, the text and an OK button,
// belonging to the program's main window while that is shown. Returns when the user closes it.
void ShowErrorBox(std::u16string_view caption, std::u16string_view text);

}  // namespace wayland
