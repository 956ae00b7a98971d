#pragma once
// Integers typed by the user or read from settings, by the classic platform rule: leading blanks,
// an optional sign, then decimal digits or a hexadecimal number introduced by '$', 'x' or '0x'.
#include <cstdint>
#include <string_view>

namespace base {

// Decimal must fit in 32 signed bits; hexadecimal may use all 32 bits ("$FFFFFFFF" is -1) before
// the sign applies. Anything else, a trailing blank included, throws base::Error.
std::int32_t TextToInt(std::u16string_view text);

}  // namespace base
