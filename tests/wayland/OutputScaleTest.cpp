// How many of an output's own pixels one of the desktop's layout units is: what the windows are
// laid out for.
#include <gtest/gtest.h>

#include "ui/wayland/Client.h"

namespace wayland {
namespace {

struct ScaleCase {
    const char* what;
    OutputInfo output;
    double scale;
};

OutputInfo Output(int modeWidth, int modeHeight, int wholeScale, int transform, int logicalWidth) {
    OutputInfo output;
    output.modeWidth = modeWidth;
    output.modeHeight = modeHeight;
    output.scale = wholeScale;
    output.transform = transform;
    output.logicalWidth = logicalWidth;
    output.logicalHeight = 1;
    return output;
}

TEST(OutputScale, IsTheModeOverTheLayoutsSizeWhereTheCompositorTellsItElseTheWholeScale) {
    const ScaleCase cases[] = {
        {"scale 1", Output(1280, 800, 1, 0, 1280), 1.0},
        {"scale 2", Output(2560, 1600, 2, 0, 1280), 2.0},
        // The whole scale a compositor tells clients without a viewport rounds up.
        {"scale 1.5", Output(1920, 1200, 2, 0, 1280), 1.5},
        {"scale 1.25", Output(1600, 1000, 2, 0, 1280), 1.25},
        // A quarter turn shows the mode's height across.
        {"turned at 2", Output(2560, 1600, 2, 1, 800), 2.0},
        {"turned back at 2", Output(2560, 1600, 2, 3, 800), 2.0},
        {"half a turn at 2", Output(2560, 1600, 2, 2, 1280), 2.0},
        {"no layout size told", Output(2560, 1600, 2, 0, 0), 2.0},
        // A layout in the outputs' own pixels: the whole scale is the window's.
        {"layout in the output's pixels at 2", Output(2560, 1600, 2, 0, 2560), 2.0},
        // What no output is: a layout larger than the mode, or one pixel for a whole screen.
        {"layout larger than the mode", Output(1280, 800, 1, 0, 2560), 1.0},
        {"one layout pixel", Output(1280, 800, 1, 0, 1), 8.0},
        {"no mode told", Output(0, 0, 1, 0, 1280), 1.0},
    };
    for (const ScaleCase& c : cases) {
        EXPECT_DOUBLE_EQ(c.output.Scale(), c.scale) << c.what;
    }
}

}  // namespace
}  // namespace wayland
