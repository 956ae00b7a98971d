#pragma once
// Each system supplies ShellOpenMaximized through its own shell.
#include <string_view>

namespace ui {

class Form;

// Asks the system shell to open a document or address, maximised, with owner as the owner window.
// Whatever the shell makes of it is its own business: the result is not reported.
void ShellOpenMaximized(const Form& owner, std::u16string_view target) noexcept;

}  // namespace ui
