// Which of the compositor's outputs is X's primary monitor: the one Xwayland lays in its place.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "ui/wayland/OutputChoice.h"

namespace wayland {
namespace {

TEST(OutputChoice, TheOutputInTheMonitorsPlaceElseTheOnlyOne) {
    const base::Bounds left{0, 0, 1920, 1080}, right{1920, 0, 1280, 1024};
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
        {"two, neither in place", {left, right}, {0, 0, 1280, 1024}, std::nullopt},
        {"mirrored: the first", {left, left}, left, 0},
        {"none", {}, left, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ChooseOutput(c.outputs, c.monitor), c.chosen);
    }
}

}  // namespace
}  // namespace wayland
