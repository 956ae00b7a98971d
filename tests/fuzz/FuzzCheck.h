#pragma once
// What the fuzz targets share: a failed property stops the run loudly (libFuzzer keeps the input),
// and texts are drawn from the input so that plain ASCII stays cheap for the fuzzer to find while
// any UTF-16 code unit remains reachable.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace fuzz {

[[noreturn]] inline void Fail(const char* property) {
    std::fprintf(stderr, "property failed: %s\n", property);
    std::abort();
}

inline void Require(bool holds, const char* property) {
    if (!holds) {
        Fail(property);
    }
}

// Each byte is one code unit (ASCII and Latin-1), except 0xFE, which makes the next byte a Cyrillic
// letter (U+0400 + byte), and 0xFF, which makes the next two bytes any code unit, lone surrogates
// included.
inline std::u16string TextFrom(std::string_view bytes) {
    std::u16string text;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (byte == 0xFE && i + 1 < bytes.size()) {
            text += static_cast<char16_t>(0x400 + static_cast<unsigned char>(bytes[++i]));
        } else if (byte == 0xFF && i + 2 < bytes.size()) {
            const auto high = static_cast<unsigned char>(bytes[i + 1]);
            const auto low = static_cast<unsigned char>(bytes[i + 2]);
            text += static_cast<char16_t>(high << 8 | low);
            i += 2;
        } else {
            text += static_cast<char16_t>(byte);
        }
    }
    return text;
}

}  // namespace fuzz
