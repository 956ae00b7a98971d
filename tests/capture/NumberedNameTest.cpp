#include "capture/NumberedName.h"

#include <gtest/gtest.h>

#include <string>

namespace capture {
namespace {

struct NumberedCase {
    std::u16string name;
    int n;
    std::u16string expected;
};

TEST(NumberedName, InsertsTheNumberBeforeTheExtension) {
    const NumberedCase cases[] = {
        {u"a.jpeg", 1, u"a.jpeg"},
        {u"a.jpeg", 2, u"a (2).jpeg"},
        {u"a.jpeg", 3, u"a (3).jpeg"},
        {u"a.jpeg", 12, u"a (12).jpeg"},
        {u"28.10.2012.14.05.09.jpeg", 2, u"28.10.2012.14.05.09 (2).jpeg"},
        {u"10.28.2012.9.05.09 AM.jpeg", 2, u"10.28.2012.9.05.09 AM (2).jpeg"},
        {u"no extension", 2, u"no extension (2)"},
        {u"C:\\Снимки.2012\\shot", 2, u"C:\\Снимки.2012\\shot (2)"},
        {u"C:\\Снимки.2012\\shot.jpeg", 2, u"C:\\Снимки.2012\\shot (2).jpeg"},
        {u"/home/u/shots.d/shot", 2, u"/home/u/shots.d/shot (2)"},
    };
    for (const NumberedCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "n = " << c.n);
        EXPECT_EQ(NumberedName(c.name, c.n), c.expected);
    }
}

}  // namespace
}  // namespace capture
