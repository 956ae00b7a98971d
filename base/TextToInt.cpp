/*
 * Reads the text in one pass: blanks, sign, radix prefix, then digits gathered into an unsigned
 * magnitude, with the sign applied last. Every refusal throws the same error, carrying the whole
 * text as it was given.
 */
#include "base/TextToInt.h"

#include <string>

#include "base/Error.h"

namespace base {

namespace {

// The value of an ASCII digit in the given base, or -1.
int DigitValue(char16_t c, int radix) {
    int value = -1;
    if (c >= u'0' && c <= u'9') {
        value = c - u'0';
    } else if (c >= u'a' && c <= u'f') {
        value = c - u'a' + 10;
    } else if (c >= u'A' && c <= u'F') {
        value = c - u'A' + 10;
    }
    // Letters are digits only in hexadecimal: "a" is 10, which decimal refuses.
    return value < radix ? value : -1;
}

}  // namespace

std::int32_t TextToInt(std::u16string_view text) {
    const auto notAnInteger = [text] {
        return Error(Failure::NotAnInteger, {std::u16string(text)});
    };
    std::size_t i = 0;
    while (i < text.size() && text[i] == u' ') {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    int radix = 10;
    if (i < text.size() && (text[i] == u'$' || text[i] == u'x' || text[i] == u'X')) {
        radix = 16;
        ++i;
    } else if (i + 1 < text.size() && text[i] == u'0' &&
               (text[i + 1] == u'x' || text[i + 1] == u'X')) {
        radix = 16;
        i += 2;
    }
    // No digits follow: the text was empty, blank, or only a sign or a prefix such as "$" or "0x".
    if (i == text.size()) {
        throw notAnInteger();
    }
    // A negative decimal may reach one further than a positive one.
    const std::uint64_t limit = radix == 16 ? 0xFFFF'FFFFu : negative ? 0x8000'0000u : 0x7FFF'FFFFu;
    std::uint64_t magnitude = 0;
    for (; i < text.size(); ++i) {
        const int digit = DigitValue(text[i], radix);
        if (digit < 0) {
            throw notAnInteger();
        }
        // The magnitude is at most 0xFFFFFFFF before this step, so 64 bits hold the result however
        // long the text is.
        magnitude = magnitude * static_cast<unsigned>(radix) + static_cast<unsigned>(digit);
        if (magnitude > limit) {
            throw notAnInteger();
        }
    }
    // Two's complement throughout: "-$80000000" and "-2147483648" both give the lowest int32.
    const auto bits = static_cast<std::uint32_t>(magnitude);
    // Unsigned negation wraps instead of overflowing: "-$FFFFFFFF" gives 1.
    return static_cast<std::int32_t>(negative ? 0u - bits : bits);
}

}  // namespace base
