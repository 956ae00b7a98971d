// Watches the output for the bench: one line for each frame sway shows that changes it, "<ns>
// <differs>", the frame's time on the monotonic clock (the output's commit that showed it, as
// sway stamps its copy) and 1 where the frame differs from the first one, taken when it starts.
// The first line is that first frame. Runs until stopped. Needs WAYLAND_DISPLAY.
#include <cstdio>
#include <cstring>
#include <exception>
#include <vector>

#include "tests/bench/Guarded.h"
#include "tests/bench/WaylandCopy.h"

namespace {

int Run() {
    bench::Globals globals;
    bench::KeptCopy copy(globals);
    std::int64_t when = copy.Copy(false);
    const auto& shape = copy.shape();
    const auto size =
        static_cast<std::size_t>(shape.stride) * static_cast<std::size_t>(shape.height);
    const std::vector<std::byte> first(copy.pixels(), copy.pixels() + size);
    bool differs = false;
    for (;;) {
        std::printf("%lld %d\n", static_cast<long long>(when), differs ? 1 : 0);
        std::fflush(stdout);
        // Answered once something on the output changed.
        when = copy.Copy(true);
        differs = std::memcmp(copy.pixels(), first.data(), size) != 0;
    }
}

}  // namespace

int main() { return bench::Guarded("wayland_frames", Run); }
