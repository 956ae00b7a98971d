// Which part of the X screen the program captures as "the screen".
#include "ui/x11/MonitorChoice.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using base::Bounds;
using x11::Monitor;

// The list order and the primary flag vary from case to case, while the screen size passed in
// stays 3840 by 1080.
TEST(MonitorChoice, ThePrimaryMonitorElseTheFirstElseTheWholeScreen) {
    // The two boxes meet at x = 1920 and together tile the 3840 by 1080 screen, so a wrong choice
    // shows as a wrong left edge or width.
    const Bounds left{0, 0, 1920, 1080}, right{1920, 0, 1920, 1080};
    const struct {
        const char* name;
        std::vector<Monitor> monitors;
        // The box expected back, already cut to the screen: a monitor spanning 2880 to 4800 across
        // and -100 to 980 down keeps 2880 to 3840 and 0 to 980, so 960 by 980.
        Bounds chosen;
    } cases[] = {
        {"the primary one, wherever it is listed", {{left, false}, {right, true}}, right},
        {"none primary: the first listed", {{right, false}, {left, false}}, right},
        {"no monitors: the whole screen", {}, {0, 0, 3840, 1080}},
        // The server lists the monitors defined by hand besides the automatic one of the screen.
        {"a primary one inside another", {{{0, 0, 3840, 1080}, false}, {right, true}}, right},
        {"an empty primary one does not count", {{{1920, 0, 0, 1080}, true}, {left, false}}, left},
        {"past the screen's edge: the part on it",
         {{{2880, -100, 1920, 1080}, true}},
         {2880, 0, 960, 980}},
        {"wholly past the edge: not there", {{{3840, 0, 1920, 1080}, true}, {left, false}}, left},
        {"none on the screen: the whole screen",
         {{{-1920, 0, 1920, 1080}, true}},
         {0, 0, 3840, 1080}},
    };
    for (const auto& c : cases) {
        const Bounds chosen = x11::ChoosePrimary(c.monitors, 3840, 1080);
        EXPECT_EQ(chosen, c.chosen) << c.name << ": " << chosen.left << "," << chosen.top << " "
                                    << chosen.width << "x" << chosen.height;
    }
}

}  // namespace
