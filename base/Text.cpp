/*
 * Converts between UTF-16 and UTF-8 one character at a time and escapes controls for a log line.
 * Both directions decode to a whole code point first, then append it in the other encoding. Input
 * that cannot be decoded becomes U+FFFD instead of stopping the conversion.
 */
#include "base/Text.h"

namespace base {

namespace {
constexpr char32_t kReplacement = 0xFFFD;

void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

void AppendUtf16(std::u16string& out, char32_t c) {
    if (c < 0x10000) {
        out += static_cast<char16_t>(c);
    } else {
        // The 20 bits left are split in half: U+1F600 leaves 0xF600, giving 0xD83D and 0xDE00.
        c -= 0x10000;
        out += static_cast<char16_t>(0xD800 + (c >> 10));
        out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    }
}
}  // namespace

// Needs at below text.size(), since the first unit is read unchecked.
char32_t NextCharacter(std::u16string_view text, std::size_t& at) {
    char32_t c = text[at++];
    if (c >= 0xD800 && c < 0xDC00 && at < text.size() && text[at] >= 0xDC00 && text[at] < 0xE000) {
        c = 0x10000 + ((c - 0xD800) << 10) + (text[at++] - 0xDC00);
    } else if (c >= 0xD800 && c < 0xE000) {
        c = kReplacement;  // a lone surrogate stands for no character
    }
    return c;
}

std::string ToUtf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    // No increment here: NextCharacter moves i by one unit, or by two for a pair.
    for (std::size_t i = 0; i < text.size();) AppendUtf8(out, NextCharacter(text, i));
    return out;
}

std::u16string FromUtf8(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const std::size_t extra = lead < 0x80 ? 0 : lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : 1;
        // The mask keeps the lead byte's payload: 0x1F, 0x0F or 0x07 for one, two or three bytes
        // to follow. E2 82 AC starts with 2 and ends as 0x20AC.
        char32_t c = extra == 0 ? lead : lead & (0x3Fu >> extra);
        // A lead byte of 0x80 to 0xBF is a stray continuation; the length test keeps text[i + k]
        // within the view.
        bool ok = (lead < 0x80 || lead >= 0xC0) && i + extra < text.size();
        for (std::size_t k = 1; ok && k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            ok = (next & 0xC0) == 0x80;
            c = (c << 6) | (next & 0x3Fu);
        }
        AppendUtf16(out, ok ? c : kReplacement);
        // After a failure only one byte is skipped, so E2 41 still yields the 'A' after U+FFFD.
        i += ok ? extra + 1 : 1;
    }
    return out;
}

std::u16string EscapeControls(std::u16string_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (const char16_t c : text) {
        const bool control = c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029;
        if (!control) {
            out += c;
            continue;
        }
        switch (c) {
            case u'\n': out += u"\\n"; break;
            case u'\r': out += u"\\r"; break;
            case u'\t': out += u"\\t"; break;
            default: {
                constexpr char16_t kDigits[] = u"0123456789abcdef";
                out += c > 0xFF ? u"\\u" : u"\\x";
                // Starts at the highest digit: four for U+2028, two for 0x1B, zeros kept.
                for (int shift = c > 0xFF ? 12 : 4; shift >= 0; shift -= 4) {
                    out += kDigits[(c >> shift) & 0xF];
                }
            }
        }
    }
    return out;
}

}  // namespace base
