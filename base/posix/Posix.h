#pragma once
// What the POSIX side of the program shares: texts the C library gives in the locale's codeset,
// and the system's error texts.
#include <string>
#include <string_view>

namespace posix {

// The text as UTF-8. A codeset iconv does not know, or bytes that are not in it, leave the text
// as it stands: the UTF-8 reader replaces what it cannot read.
std::string Utf8FromCodeset(std::string_view text, const char* codeset);

// The C library's text for an errno value in the user's language, written like a Windows system
// message: a full sentence ending with a dot.
std::u16string SystemMessage(int code);

}  // namespace posix
