#pragma once
// Windows' short date picture (LOCALE_SSHORTDATE, e.g. "dd.MM.yyyy") and date separator
// (LOCALE_SDATE), read into the neutral date pattern. Pure and free of windows.h, so that any
// picture can be tested and fuzzed natively.
#include <optional>
#include <string_view>

#include "ui/locale/Locale.h"

namespace locale {

// Never fails. Quoted text is literal ('' inside the quotes is one quote, an unclosed quote runs
// to the end); d, M and y are fields by the length of their run; the era (g) is left out, there
// being one calendar era only; '/' stands for the separator; anything else is literal.
DatePattern DatePatternFrom(std::u16string_view picture);

// One character, else none: a longer separator cannot stand in for the picture's '/'.
std::optional<char16_t> DateSeparatorFrom(std::u16string_view item);

}  // namespace locale
