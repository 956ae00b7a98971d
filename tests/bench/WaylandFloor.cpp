// The floor of the capture part on a wlroots desktop: the least a program does for the shot there.
// One wlr-screencopy frame of the output into a buffer kept for the run, its rows turned by the
// program's own row conversion into a band kept for the run, written by the same BMP writer into
// a file opened plainly. Rounds back to back, and each once more after 500 ms asleep, as the
// program's shot comes after its hide; medians are printed, and that of the copy alone after
// the sleep. Needs WAYLAND_DISPLAY.
//   wayland_floor [ROUNDS [FOLDER]]
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <thread>
#include <vector>

#include "capture/Bmp.h"
#include "capture/CaptureCycle.h"
#include "tests/bench/FdSink.h"
#include "tests/bench/Figures.h"
#include "tests/bench/Guarded.h"
#include "tests/bench/WaylandCopy.h"
#include "ui/pixels/PixelFormat.h"

namespace {

class Floor : public capture::RowSource {
public:
    explicit Floor(bench::Globals& globals) : copy_(globals) {}

    // Returns the ms of the copy alone.
    double Capture(const char* path) {
        const double copied = bench::Milliseconds([&] { copy_.Copy(false); });
        const auto& shape = copy_.shape();
        bench::FdSink file(path);
        capture::WriteBmp({shape.width, shape.height, 32, 0}, {}, *this, file, capture::kBandBytes,
                          band_);
        return copied;
    }

    void ReadRows(std::int32_t firstRowFromBottom, std::int32_t count,
                  std::span<std::byte> into) override {
        const auto& shape = copy_.shape();
        const auto row = static_cast<std::size_t>(shape.width) * 4;
        for (std::int32_t i = 0; i < count; ++i) {
            const int fromBottom = firstRowFromBottom + i;
            const int y = copy_.yInvert() ? fromBottom : shape.height - 1 - fromBottom;
            // XRGB8888 is B, G, R, x in memory: the default format.
            pixels::ToDibRow({}, copy_.pixels() + static_cast<std::ptrdiff_t>(y) * shape.stride,
                             shape.width, into.data() + static_cast<std::size_t>(i) * row);
        }
    }

private:
    bench::KeptCopy copy_;
    capture::BandBuffer band_;
};

int Run(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(3, std::atoi(argv[1])) : 15;
    if (argc > 2 && ::chdir(argv[2]) != 0) {
        std::perror(argv[2]);
        return 1;
    }
    bench::Globals globals;
    Floor floor(globals);
    double copied = 0;
    const auto ours = [&] { copied = floor.Capture("bench-floor.bmp"); };
    std::vector<double> floors, idleFloors, idleCopies;
    for (int round = -1; round < rounds; ++round) {  // round -1 makes the buffer, uncounted
        ::unlink("bench-floor.bmp");
        const double back = bench::Milliseconds(ours);
        ::unlink("bench-floor.bmp");
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        const double idle = bench::Milliseconds(ours);
        if (round < 0) continue;
        floors.push_back(back);
        idleFloors.push_back(idle);
        idleCopies.push_back(copied);
    }
    ::unlink("bench-floor.bmp");
    std::printf("%d rounds, median ms\n", rounds);
    std::printf("floor %.2f\n", bench::Median(floors));
    std::printf("floor-after-idle %.2f\n", bench::Median(idleFloors));
    std::printf("copy-after-idle %.2f\n", bench::Median(idleCopies));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    return bench::Guarded("wayland_floor", [&] { return Run(argc, argv); });
}
