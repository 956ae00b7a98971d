// Text measured in the windows' font: a text wider than Xft's 16-bit sums (an error box's long
// path) still measures as the sum of its parts.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "ui/Application.h"
#include "ui/Font.h"
#include "ui/Layout.h"

namespace {

TEST(Font, LongTextMeasuresAsItsPartsTogether) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "needs an X display";
    ui::App().Initialize();
    const ui::Font font(ui::kFontFace, 11);
    const std::u16string part(2000, u'W');
    const int one = font.Measure(part).width;
    ASSERT_GT(one, 16384);  // two of them pass 32767
    EXPECT_EQ(font.Measure(part + part).width, 2 * one);
    // Cut between pieces or not, a surrogate pair counts once.
    const std::u16string pairs = std::u16string(255, u'W') + u"\U0001F600" + part;
    EXPECT_EQ(font.Measure(pairs).width,
              font.Measure(pairs.substr(0, 257)).width + font.Measure(pairs.substr(257)).width);
}

}  // namespace
