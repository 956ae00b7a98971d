#pragma once
// Texts are UTF-16 throughout the program; UTF-8 only where the C++ library wants bytes
// (std::exception::what, file paths in tests).
#include <string>
#include <string_view>

namespace base {

std::string ToUtf8(std::u16string_view text);
// The character that starts at `at`, which moves past it: a surrogate pair's as one, a lone
// surrogate as U+FFFD, which UTF-8 gives it too.
char32_t NextCharacter(std::u16string_view text, std::size_t& at);
std::u16string FromUtf8(std::string_view text);

// The text on one line, as a log keeps it: control characters and line separators (a newline in
// a folder's name, say) become escapes such as "\n" and "\x1b".
std::u16string EscapeControls(std::u16string_view text);

}  // namespace base
