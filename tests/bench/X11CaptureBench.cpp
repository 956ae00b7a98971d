// Times the program's own capture-and-write path against a floor in the same process: the root
// window read with MIT-SHM into a segment kept for the run, its rows turned by the program's own
// row conversion into a band kept for the run, written by the same BMP writer into a file opened
// plainly. The two alternate, round by round; medians are printed. Needs DISPLAY.
#include <sys/ipc.h>
#include <sys/shm.h>
#include <unistd.h>

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <thread>
#include <vector>

#include "base/Error.h"
#include "capture/Bmp.h"
#include "capture/CaptureCycle.h"
#include "tests/bench/FdSink.h"
#include "tests/bench/Figures.h"
#include "ui/Application.h"
#include "ui/Bitmap.h"
#include "ui/Screen.h"
#include "ui/Texts.h"
#include "ui/x11/PixelFormat.h"
#include "ui/x11/X11.h"

namespace {

// The least work that does the program's job, each piece at its best: one shared-memory image of
// the whole root window, its rows turned bottom-up by the same vectorised conversion, a band and a
// segment made once, the file created and written with nothing else around it.
class Floor : public capture::RowSource {
public:
    Floor(int width, int height) : display_(x11::X().display) {
        const auto& x = x11::X();
        image_ =
            XShmCreateImage(display_, x.visual, static_cast<unsigned>(x.depth), ZPixmap, nullptr,
                            &segment_, static_cast<unsigned>(width), static_cast<unsigned>(height));
        if (!image_ || image_->bits_per_pixel != 32) {
            throw std::runtime_error("the floor wants a 32-bit MIT-SHM image");
        }
        const auto bytes =
            static_cast<std::size_t>(image_->bytes_per_line) * static_cast<std::size_t>(height);
        segment_.shmid = ::shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
        segment_.shmaddr = image_->data = static_cast<char*>(::shmat(segment_.shmid, nullptr, 0));
        segment_.readOnly = False;
        XShmAttach(display_, &segment_);
        XSync(display_, False);
        ::shmctl(segment_.shmid, IPC_RMID, nullptr);
        format_ = x11::FormatOf(*image_);
    }
    ~Floor() override {
        XShmDetach(display_, &segment_);
        XSync(display_, False);
        ::shmdt(segment_.shmaddr);
        image_->data = nullptr;
        XDestroyImage(image_);
    }
    Floor(const Floor&) = delete;
    Floor& operator=(const Floor&) = delete;

    void Capture(const char* path) {
        XShmGetImage(display_, x11::X().root, image_, 0, 0, AllPlanes);
        bench::FdSink file(path);
        const capture::BmpFormat format{image_->width, image_->height, 32, 0};
        capture::WriteBmp(format, {}, *this, file, capture::kBandBytes, band_);
    }

    void ReadRows(std::int32_t firstRowFromBottom, std::int32_t count,
                  std::span<std::byte> into) override {
        const auto row = static_cast<std::size_t>(image_->width) * 4;
        for (std::int32_t i = 0; i < count; ++i) {
            const int y = image_->height - 1 - (firstRowFromBottom + i);
            std::byte* to = into.data() + static_cast<std::size_t>(i) * row;
            pixels::ToDibRow(format_,
                             reinterpret_cast<const std::byte*>(image_->data) +
                                 static_cast<std::ptrdiff_t>(y) * image_->bytes_per_line,
                             image_->width, to);
        }
    }

private:
    Display* display_;
    XShmSegmentInfo segment_{};
    XImage* image_ = nullptr;
    pixels::PixelFormat format_;
    capture::BandBuffer band_;
};

}  // namespace

namespace {

// Median ms of turning a whole 32-bit frame of this size into BMP rows, band by band as the
// writer asks for them: the conversion alone, no screen and no file.
double RowConversion(int width, int height, int rounds) {
    const auto row = static_cast<std::size_t>(width) * 4;
    std::vector<std::byte> frame(row * static_cast<std::size_t>(height));
    for (std::size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<std::byte>(i * 131);
    const std::size_t bandRows = std::max<std::size_t>(1, capture::kBandBytes / row);
    std::vector<std::byte> band(bandRows * row);
    const pixels::PixelFormat format;
    std::vector<double> times;
    for (int round = -1; round < rounds; ++round) {
        const double ms = bench::Milliseconds([&] {
            for (int y = 0; y < height; ++y) {
                pixels::ToDibRow(format, frame.data() + static_cast<std::size_t>(y) * row, width,
                                 band.data() + static_cast<std::size_t>(y) % bandRows * row);
            }
        });
        if (round >= 0) times.push_back(ms);
    }
    return bench::Median(times);
}

int Run(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(3, std::atoi(argv[1])) : 15;
    if (argc > 2 && ::chdir(argv[2]) != 0) {
        std::perror(argv[2]);
        return 1;
    }
    ui::App().Initialize();
    const int width = ui::Screen::Width();
    const int height = ui::Screen::Height();

    // The program keeps its capture surface from one shot to the next; so does the floor.
    ui::Bitmap surface(width, height);
    Floor floor(width, height);
    const auto program = [&] {
        capture::CopyScreen(surface, {0, 0, width, height});
        capture::SaveShot(surface, u"bench-program.bmp");
    };
    const auto ours = [&] { floor.Capture("bench-floor.bmp"); };

    std::vector<double> programs, floors, idleFloors;
    for (int round = -1; round < rounds; ++round) {  // round -1 warms both up, uncounted
        ::unlink("bench-program.bmp");
        const double a = bench::Milliseconds(program);
        ::unlink("bench-floor.bmp");
        const double b = bench::Milliseconds(ours);
        // The program's shot comes after its 500-ms hide, with it and the server asleep: the
        // floor once more from that state, to tell what waking up costs from what the key does.
        ::unlink("bench-floor.bmp");
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        const double c = bench::Milliseconds(ours);
        if (round < 0) continue;
        programs.push_back(a);
        floors.push_back(b);
        idleFloors.push_back(c);
    }
    ::unlink("bench-program.bmp");
    ::unlink("bench-floor.bmp");

    std::printf("screen %dx%d, %d rounds alternated, median ms\n", width, height, rounds);
    std::printf("program %.2f\n", bench::Median(programs));
    std::printf("floor %.2f\n", bench::Median(floors));
    std::printf("floor-after-idle %.2f\n", bench::Median(idleFloors));
    for (const auto& [w, h] : {std::pair{1920, 1080}, {3840, 2160}, {7680, 4320}}) {
        std::printf("rows-%dx%d %.2f\n", w, h, RowConversion(w, h, rounds));
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return Run(argc, argv);
    } catch (const base::Error& error) {
        std::fprintf(stderr, "capture_bench: %s\n", base::ToUtf8(ui::ErrorText(error)).c_str());
        return 1;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "capture_bench: %s\n", error.what());
        return 1;
    }
}
