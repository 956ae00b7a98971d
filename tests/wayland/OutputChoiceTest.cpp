// Which of the compositor's outputs is X's primary monitor: the one Xwayland lays in its place,
// within Xwayland's rounding of scaled sizes, else the nearest; and an output's own pixels.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "ui/wayland/OutputChoice.h"

namespace wayland {
namespace {

TEST(OutputChoice, TheOutputInTheMonitorsPlaceElseTheNearest) {
    const base::Bounds left{0, 0, 1920, 1080}, right{1920, 0, 1280, 1024};
    // A 1366 × 768 output at 1.25 beside one at 1.5, as sway lays them out (1092 wide: 1366 /
    // 1.25 cut to whole pixels), and X's monitors as Xwayland makes them.
    const base::Bounds scaled{0, 0, 1092, 614}, beside{1092, 0, 1280, 720};
    const struct {
        const char* name;
        std::vector<base::Bounds> outputs;
        base::Bounds monitor;
        std::optional<std::size_t> chosen;
    } cases[] = {
        {"one output, in place", {left}, left, 0},
        {"the second of two", {left, right}, right, 1},
        {"the first of two", {right, left}, left, 1},
        // A compositor without xdg-output reports modes, which a scale changes: with one output
        // nothing else could be meant.
        {"one output elsewhere", {{0, 0, 3840, 2160}}, left, 0},
        {"two, neither in place: the nearer", {left, right}, {0, 0, 1280, 1024}, 0},
        {"rounded by two pixels", {beside, {0, 0, 1094, 616}}, {0, 0, 1092, 614}, 1},
        {"Xwayland's own rounding of 1092 to 1088", {beside, scaled}, {0, 0, 1088, 614}, 1},
        {"the other one, in place", {scaled, beside}, {1092, 0, 1280, 720}, 1},
        {"mirrored: the first", {left, left}, left, 0},
        {"none", {}, left, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ChooseOutput(c.outputs, c.monitor), c.chosen);
    }
}

TEST(OutputChoice, AQuarterTurnSwapsTheOutputsSides) {
    // wl_output's transforms: normal, 90, 180, 270, then the same flipped.
    const PixelSize wide{1920, 1080}, tall{1080, 1920};
    const PixelSize expected[] = {wide, tall, wide, tall, wide, tall, wide, tall};
    for (std::int32_t transform = 0; transform < 8; ++transform) {
        SCOPED_TRACE(transform);
        EXPECT_EQ(TurnedSize(1920, 1080, transform), expected[transform]);
    }
}

}  // namespace
}  // namespace wayland
