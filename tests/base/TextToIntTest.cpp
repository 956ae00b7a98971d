/*
 * Pins down which texts TextToInt accepts and what it answers for the rest. One table pairs
 * accepted texts with their values, and the other lists texts that must end in a base::Error. The
 * second test also checks the wording that ui::ErrorText makes of that error.
 */
#include "base/TextToInt.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "base/Error.h"
#include "base/Text.h"
#include "ui/Texts.h"

namespace base {
namespace {

struct ValidCase {
    std::u16string text;
    std::int32_t expected;
};

TEST(TextToInt, ReadsDecimalAndHexadecimalIntegers) {
    constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    // Decimal must fit the signed range, while hexadecimal may fill all 32 bits and is read as
    // two's complement. So $FFFFFFFF is -1, its negation is 1, and -$80000000 wraps back to kMin.
    const ValidCase cases[] = {
        {u"0", 0},
        {u"42", 42},
        {u"+42", 42},
        {u"-42", -42},
        {u"007", 7},
        {u"   7", 7},
        {u"  -7", -7},
        {u"2147483647", kMax},
        {u"-2147483648", kMin},
        {u"$FF", 255},
        {u"$ff", 255},
        {u"x1A", 26},
        {u"X1a", 26},
        {u"0x10", 16},
        {u"0X10", 16},
        {u"-$10", -16},
        {u"+0x7FFFFFFF", kMax},
        {u"$000000001", 1},
        {u"$FFFFFFFF", -1},
        {u"$80000000", kMin},
        {u"-$80000000", kMin},
        {u"-$FFFFFFFF", 1},
        {u" -0x1", -1},
    };
    for (const ValidCase& c : cases) {
        // All cases share one assertion line, so the trace is what names the failing text.
        SCOPED_TRACE(ToUtf8(c.text));
        EXPECT_EQ(TextToInt(c.text), c.expected);
    }
}

TEST(TextToInt, RejectsEverythingElse) {
    const std::u16string cases[] = {
        u"",
        u" ",
        u"+",
        u"-",
        u"12 ",
        u"1 2",
        u"- 5",
        u"+-5",
        u"--5",
        u"\t5",
        u"2147483648",
        u"-2147483649",
        u"99999999999999999999",
        u"$",
        u"x",
        u"0x",
        u"-$",
        u"$100000000",
        u"$FFFFFFFFF",
        u"$G",
        u"0x-5",
        u"$ 5",
        u"12a",
        u"1.5",
        u"1e3",
        u"0b101",
        u"５",  // a fullwidth digit is not an ASCII one
        u"٣",   // nor is an Arabic-Indic one
    };
    for (const std::u16string& text : cases) {
        SCOPED_TRACE(ToUtf8(text));
        try {
            TextToInt(text);
            // ADD_FAILURE does not throw, so the loop goes on to the next text.
            ADD_FAILURE() << "accepted";
        } catch (const Error& error) {
            // The message must quote the input unchanged, with its spaces and tabs.
            EXPECT_EQ(ui::ErrorText(error), u"«" + text + u"» — не целое число.");
        }
    }
}

}  // namespace
}  // namespace base
