// A press and a release make one click; a double click makes one, not two.
#include <gtest/gtest.h>

#include <vector>

#include "ui/ClickRule.h"

namespace {

using ui::MouseEvent;

// Feeds the events in order to a rule made anew for this call, so a press left open by one
// sequence cannot complete a click in the next.
int Clicks(const std::vector<MouseEvent>& events) {
    ui::ClickRule rule;
    int clicks = 0;
    for (const MouseEvent event : events) clicks += rule.Feed(event) ? 1 : 0;
    return clicks;
}

TEST(ClickRule, CountsClicksAsTheSystemReportsThem) {
    // In the double click the second press arrives as LeftDoubleClick, not LeftDown. The first
    // LeftDown and LeftUp give 1, and the LeftUp after LeftDoubleClick must add 0, or one double
    // click would count as 2.
    const struct {
        const char* name;
        std::vector<MouseEvent> events;
        int clicks;
    } cases[] = {
        {"press and release", {MouseEvent::LeftDown, MouseEvent::LeftUp}, 1},
        {"double click",
         {MouseEvent::LeftDown, MouseEvent::LeftUp, MouseEvent::LeftDoubleClick,
          MouseEvent::LeftUp},
         1},
        {"release alone", {MouseEvent::LeftUp}, 0},
        {"press alone", {MouseEvent::LeftDown}, 0},
        {"moves between press and release",
         {MouseEvent::LeftDown, MouseEvent::Other, MouseEvent::Other, MouseEvent::LeftUp},
         1},
        {"right and middle buttons", {MouseEvent::Other, MouseEvent::Other}, 0},
        {"two separate clicks",
         {MouseEvent::LeftDown, MouseEvent::LeftUp, MouseEvent::LeftDown, MouseEvent::LeftUp},
         2},
        {"second release clears nothing more",
         {MouseEvent::LeftDown, MouseEvent::LeftUp, MouseEvent::LeftUp},
         1},
    };
    for (const auto& c : cases) {
        // Names the case in a failure, which otherwise shows just two numbers.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Clicks(c.events), c.clicks);
    }
}

}  // namespace
