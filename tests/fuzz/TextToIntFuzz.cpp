// TextToInt against a reference written from its header's rule alone: leading blanks (spaces
// only), an optional sign, then decimal digits, or hexadecimal ones after '$', 'x' or '0x' (either
// case); decimal fits in int32, hexadecimal in 32 bits before the sign applies (two's complement).
// Anything else is refused with base::Error naming the text.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "base/Error.h"
#include "base/TextToInt.h"
#include "tests/fuzz/FuzzCheck.h"
#include "ui/Texts.h"

namespace {

std::optional<std::int32_t> Reference(std::u16string_view text) {
    while (!text.empty() && text.front() == u' ') {
        text.remove_prefix(1);
    }
    bool negative = false;
    if (!text.empty() && (text.front() == u'+' || text.front() == u'-')) {
        negative = text.front() == u'-';
        text.remove_prefix(1);
    }
    bool hex = false;
    for (std::u16string_view prefix : {u"$", u"x", u"X", u"0x", u"0X"}) {
        if (text.starts_with(prefix)) {
            hex = true;
            text.remove_prefix(prefix.size());
            break;
        }
    }
    if (text.empty()) {
        return std::nullopt;
    }
    const std::u16string_view digits = hex ? u"0123456789abcdefABCDEF" : u"0123456789";
    if (text.find_first_not_of(digits) != std::u16string_view::npos) {
        return std::nullopt;
    }
    // Leading zeros never matter; past them, too many digits cannot fit.
    while (text.size() > 1 && text.front() == u'0') {
        text.remove_prefix(1);
    }
    if (text.size() > (hex ? 8u : 10u)) {
        return std::nullopt;
    }
    std::int64_t magnitude = 0;
    for (const char16_t c : text) {
        const int digit = c <= u'9' ? c - u'0' : (c | 0x20) - u'a' + 10;
        magnitude = magnitude * (hex ? 16 : 10) + digit;
    }
    if (hex) {
        const auto bits = static_cast<std::uint32_t>(magnitude);
        return static_cast<std::int32_t>(negative ? 0u - bits : bits);
    }
    const std::int64_t value = negative ? -magnitude : magnitude;
    if (value < INT32_MIN || value > INT32_MAX) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::u16string text =
        fuzz::TextFrom(std::string_view(reinterpret_cast<const char*>(data), size));
    const std::optional<std::int32_t> expected = Reference(text);
    try {
        const std::int32_t value = base::TextToInt(text);
        fuzz::Require(expected.has_value(), "TextToInt accepts only what the rule allows");
        fuzz::Require(value == *expected, "TextToInt gives the value the rule gives");
    } catch (const base::Error& error) {
        fuzz::Require(!expected.has_value(), "TextToInt refuses only what the rule refuses");
        fuzz::Require(ui::ErrorText(error) == u"«" + text + u"» — не целое число.",
                      "the refusal names the text");
    }
    return 0;
}
