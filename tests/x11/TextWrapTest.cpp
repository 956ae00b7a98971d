#include "ui/linux/TextWrap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "base/Text.h"

namespace ui {
namespace {

constexpr std::size_t kAny = std::numeric_limits<std::size_t>::max();

// One pixel per UTF-16 unit; counts the units measured, the cost of a real font's measuring.
struct UnitMeasure {
    std::uint64_t measured = 0;
    MeasureText Function() {
        return [this](std::u16string_view text) {
            measured += text.size();
            return static_cast<int>(text.size());
        };
    }
};

struct WrapCase {
    const char* what;
    std::u16string text;
    int width;
    std::size_t maxLines;
    std::vector<std::u16string> lines;
};

TEST(TextWrap, BreaksAtLineBreaksThenBetweenWordsThenInsideWordsAndCutsWhatDoesNotFit) {
    const WrapCase cases[] = {
        {"fits", u"Не удалось", 20, kAny, {u"Не удалось"}},
        {"between words", u"один два три", 7, kAny, {u"один", u"два три"}},
        {"own line breaks, an empty line kept", u"a\n\nb c", 9, kAny, {u"a", u"", u"b c"}},
        {"a word wider than a line", u"abcdefghij", 4, kAny, {u"abcd", u"efgh", u"ij"}},
        {"a long word after a short one",
         u"a /very/long/path",
         6,
         kAny,
         {u"a", u"/very/", u"long/p", u"ath"}},
        {"surrogate pairs stay whole", u"😀😀😀", 3, kAny, {u"😀", u"😀", u"😀"}},
        {"no room for one character: one a line", u"ab", 0, kAny, {u"a", u"b"}},
        {"too many lines: the last kept ends in an ellipsis",
         u"aaaa bbbb cccc",
         4,
         2,
         {u"aaaa", u"bbb…"}},
        {"too many paragraphs", u"a\nb\nc", 4, 2, {u"a", u"b…"}},
        {"exactly as many lines as allowed", u"a\nb", 4, 2, {u"a", u"b"}},
        {"an empty text is one empty line", u"", 4, kAny, {u""}},
    };
    for (const WrapCase& c : cases) {
        SCOPED_TRACE(c.what);
        UnitMeasure measure;
        EXPECT_EQ(WrapText(c.text, measure.Function(), c.width, c.maxLines), c.lines);
    }
}

// The work per character stays the same when the text grows tenfold: a 4,000-character path in an
// error message is wrapped as quickly, per character, as a sentence.
TEST(TextWrap, MeasuresEachCharacterABoundedNumberOfTimes) {
    const auto cost = [](const std::u16string& text) {
        UnitMeasure measure;
        const auto lines = WrapText(text, measure.Function(), 60, kAny);
        EXPECT_FALSE(lines.empty());
        return static_cast<double>(measure.measured) / static_cast<double>(text.size());
    };
    const std::u16string unbroken = u"/home/пользователь/очень-длинный-каталог";
    const std::u16string words = u"Не удалось создать файл в этой папке. ";
    for (const std::u16string& piece : {unbroken, words}) {
        std::u16string small, large;
        for (int i = 0; i < 100; ++i) small += piece;
        for (int i = 0; i < 1000; ++i) large += piece;
        SCOPED_TRACE(base::ToUtf8(piece));
        EXPECT_LT(cost(large), 1.1 * cost(small));
        EXPECT_LT(cost(large), 60.0);
    }
}

// However long the text, no more lines than the screen has room for, and little work: the part
// that is left out is not wrapped at all.
TEST(TextWrap, StopsAtTheLastLineThatFits) {
    std::u16string text(100000, u'x');
    UnitMeasure measure;
    const auto lines = WrapText(text, measure.Function(), 50, 3);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines.back(), std::u16string(49, u'x') + u"…");
    EXPECT_LT(measure.measured, 3 * 50 * 20u);
}

}  // namespace
}  // namespace ui
