// Texts cross into UTF-8 only for the C++ library; the round trip must keep every character.
#include <gtest/gtest.h>

#include "base/Text.h"

namespace {

TEST(Text, RoundTripsEveryKindOfCharacter) {
    for (const std::u16string& text : {std::u16string(u""), std::u16string(u"Снимарь"),
                                       std::u16string(u"a «b» ё \U0001F4F7 end")}) {
        // EXPECT_EQ does not stop the loop, so one broken text still lets the others be checked.
        EXPECT_EQ(base::FromUtf8(base::ToUtf8(text)), text);
    }
    // U+0401 needs two bytes: its high bits give 0xD0 and its low six bits, 000001, give 0x81.
    EXPECT_EQ(base::ToUtf8(u"Ё"), "\xD0\x81");
}

TEST(Text, BrokenInputBecomesReplacementCharacters) {
    // The literal is split because a hex escape takes every hex digit after it, and b is one.
    EXPECT_EQ(base::FromUtf8("a\xFF"
                             "b"),
              u"a\uFFFDb");
    EXPECT_EQ(base::FromUtf8("\xD0"), u"\uFFFD");                           // cut off mid-character
    EXPECT_EQ(base::ToUtf8(std::u16string(1, u'\xD800')), "\xEF\xBF\xBD");  // a lone surrogate
}

TEST(Text, ControlCharactersAreEscapedOntoOneLine) {
    // A backslash passes through unchanged, so the escaping cannot be undone: a real newline and a
    // typed \n give the same line.
    const std::pair<std::u16string, std::u16string> cases[] = {
        {u"Снимарь: «/tmp/a»", u"Снимарь: «/tmp/a»"},
        {u"/tmp/две\nстроки", u"/tmp/две\\nстроки"},
        {u"a\rb\tc", u"a\\rb\\tc"},
        {u"\x1b[31mred", u"\\x1b[31mred"},
        {u"del\x7f c1\u0085", u"del\\x7f c1\\x85"},
        {u"line\u2028sep", u"line\\u2028sep"},
        {u"back\\slash", u"back\\slash"},
    };
    for (const auto& [text, line] : cases) EXPECT_EQ(base::EscapeControls(text), line);
}

}  // namespace
