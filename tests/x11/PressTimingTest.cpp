// Where only presses are reported, a double click is made from their timing and place, and with
// the click rule it gives what Windows gives: a quick second press is no second click.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "ui/ClickRule.h"
#include "ui/linux/PressTiming.h"

namespace {

using ui::MouseEvent;

// One press of the left button: its place, and its time in milliseconds.
struct Press {
    int x, y;
    std::uint64_t ms;
};

// The cases pin both limits from either side. A second press 500 ms after the first is a double
// click and one at 501 ms is not; an offset of 2 in x and y is within reach and 3 in x is not.
TEST(PressTiming, MakesDoubleClicksLikeWindows) {
    const struct {
        const char* name;
        std::vector<Press> presses;
        // What each press is reported as, one entry per press in the same order.
        std::vector<MouseEvent> kinds;
        // The release after a double click adds nothing, so four quick presses make 2 clicks, from
        // the first and the third.
        int clicks;  // with a release after each press
    } cases[] = {
        {"one press", {{10, 10, 1000}}, {MouseEvent::LeftDown}, 1},
        {"quick second press",
         {{10, 10, 1000}, {10, 10, 1200}},
         {MouseEvent::LeftDown, MouseEvent::LeftDoubleClick},
         1},
        {"at the time limit",
         {{10, 10, 1000}, {10, 10, 1500}},
         {MouseEvent::LeftDown, MouseEvent::LeftDoubleClick},
         1},
        {"too late",
         {{10, 10, 1000}, {10, 10, 1501}},
         {MouseEvent::LeftDown, MouseEvent::LeftDown},
         2},
        {"within the reach",
         {{10, 10, 1000}, {12, 8, 1100}},
         {MouseEvent::LeftDown, MouseEvent::LeftDoubleClick},
         1},
        {"too far",
         {{10, 10, 1000}, {13, 10, 1100}},
         {MouseEvent::LeftDown, MouseEvent::LeftDown},
         2},
        {"third press starts over",
         {{10, 10, 1000}, {10, 10, 1100}, {10, 10, 1200}},
         {MouseEvent::LeftDown, MouseEvent::LeftDoubleClick, MouseEvent::LeftDown},
         2},
        {"fourth quick press is a double again",
         {{10, 10, 1000}, {10, 10, 1100}, {10, 10, 1200}, {10, 10, 1300}},
         {MouseEvent::LeftDown, MouseEvent::LeftDoubleClick, MouseEvent::LeftDown,
          MouseEvent::LeftDoubleClick},
         2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both objects remember earlier events, so each case needs new ones, or its first press
        // could pair with the previous case's last.
        ui::PressTiming timing;
        ui::ClickRule rule;
        std::vector<MouseEvent> kinds;
        int clicks = 0;
        for (const Press& press : c.presses) {
            kinds.push_back(timing.Press(press.x, press.y, press.ms));
            // The rule must see the press before its release, as it judges the release by what
            // came before; only the release's answer is counted.
            rule.Feed(kinds.back());
            clicks += rule.Feed(MouseEvent::LeftUp) ? 1 : 0;
        }
        EXPECT_EQ(kinds, c.kinds);
        EXPECT_EQ(clicks, c.clicks);
    }
}

// The same place and only 100 ms apart would make a double click in the table above; the Reset
// between them makes the second press a first one again.
TEST(PressTiming, AnotherButtonOrKeyBetweenBreaksTheDouble) {
    ui::PressTiming timing;
    EXPECT_EQ(timing.Press(5, 5, 100), MouseEvent::LeftDown);
    timing.Reset();
    EXPECT_EQ(timing.Press(5, 5, 200), MouseEvent::LeftDown);
}

}  // namespace
