// A capture's events from any compositor, wlr-screencopy's or ext-image-copy-capture's, in any
// order and with any values, driven through the rules the program's listeners feed, and the
// program's own steps taken where it takes them: at the end of each batch of events it reads, it
// makes the buffer once the constraints are listed, then asks for the copy, then takes the frame
// once it is over. Properties: nothing is mapped past the output's mode × 4 bytes plus the row
// padding (the buffer here is heap memory of exactly the mapped size, so any read past it is
// AddressSanitizer's finding, and the limit below catches any large allocation); a frame is taken
// only at the size of the output's own buffer (its mode) and its buffer's, and never after a
// `ready` that came before the program's copy, nor after constraints that changed while the copy
// was under way.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "tests/fuzz/FuzzCheck.h"
#include "tests/fuzz/MallocLimit.h"
#include "ui/wayland/CopyChoice.h"
#include "ui/wayland/FrameEvents.h"

namespace {

using wayland::BufferShape;
using wayland::PixelSize;

constexpr std::uint32_t kFormats[] = {wayland::shm::kXrgb8888, wayland::shm::kArgb8888,
                                      wayland::shm::kXbgr8888, wayland::shm::kAbgr8888,
                                      wayland::shm::kRgb888,   wayland::shm::kBgr888,
                                      wayland::shm::kRgb565,   0x30335241 /* AR30: not read */};

// The program's side of one copy, whichever protocol.
struct Program {
    PixelSize own;  // the output's own buffer: its mode
    std::optional<BufferShape> made;
    std::vector<std::byte> mapped;
    bool asked = false;  // for the copy
    bool done = false;
    // What the compositor did that no frame may survive.
    bool readyBeforeCopy = false, constraintsAfterMade = false;

    // The buffer from the listed shape, as Compositor makes it; false where it is refused.
    bool Make(const BufferShape& shape) {
        try {
            wayland::CheckBuffer(shape, own);
        } catch (const wayland::CopyFailed&) {
            return false;
        }
        const long long bytes = static_cast<long long>(shape.stride) * shape.height;
        fuzz::Require(
            bytes <= (static_cast<long long>(own.width) * 4 + wayland::kRowPadding) * own.height,
            "no more than the output's mode x 4 bytes plus padding is mapped");
        made = shape;
        mapped.resize(static_cast<std::size_t>(bytes));
        for (std::size_t i = 0; i < mapped.size(); ++i) mapped[i] = static_cast<std::byte>(i);
        return true;
    }

    void Take(bool yInvert) {
        wayland::FrameView view;
        try {
            view = wayland::TakeFrame(mapped, *made, own, yInvert);
        } catch (const wayland::CopyFailed&) {
            return;
        }
        fuzz::Require(!readyBeforeCopy, "no frame after a ready before the copy");
        fuzz::Require(!constraintsAfterMade, "no frame after the buffer's constraints changed");
        fuzz::Require(view.width == own.width && view.height == own.height,
                      "a frame only at the size of the output's own buffer");
        fuzz::Require(view.width == made->width && view.height == made->height &&
                          view.stride == made->stride && view.format == made->format,
                      "a frame read with its buffer's shape");
        // Every pixel read, as the picture is placed: a read past the buffer is also ASan's.
        const std::ptrdiff_t bytes = wayland::BytesPerPixel(view.format);
        const std::byte* end = mapped.data() + mapped.size();
        std::uint32_t sum = 0;
        for (int y = 0; y < view.height; ++y) {
            const std::byte* row = view.Row(y);
            fuzz::Require(row >= mapped.data() && row + view.width * bytes <= end,
                          "every row read inside the mapping");
            for (std::ptrdiff_t x = 0; x < view.width; ++x) {
                sum += wayland::ReadRgb(view.format, row + x * bytes);
            }
        }
        asm volatile("" : : "r"(sum));  // the reads are kept
    }
};

void Screencopy(FuzzedDataProvider& input, Program& program) {
    wayland::ScreencopyEvents events(input.ConsumeBool());
    // The program's steps, at the end of a batch.
    const auto act = [&] {
        if (!program.made) {
            if (events.Over()) {
                program.done = true;
            } else if (events.Listed()) {
                try {
                    if (!program.Make(events.Asked())) program.done = true;
                } catch (const wayland::CopyFailed&) {
                    program.done = true;
                }
                if (!program.done) {
                    events.Copy();
                    program.asked = true;
                }
            }
        } else if (events.Over()) {
            if (events.ready()) program.Take(events.yInvert());
            program.done = true;
        }
    };
    while (!program.done && input.remaining_bytes() > 0) {
        switch (input.ConsumeIntegralInRange(0, 6)) {
            case 0: {
                const std::uint32_t format = input.PickValueInArray(kFormats);
                const auto width = input.ConsumeIntegral<std::uint32_t>();
                const auto height = input.ConsumeIntegral<std::uint32_t>();
                const auto stride = input.ConsumeIntegral<std::uint32_t>();
                if (program.made && !events.Over()) program.constraintsAfterMade = true;
                events.Buffer(format, width, height, stride);
                break;
            }
            case 1: events.BufferDone(); break;
            case 2: events.Flags(input.ConsumeIntegral<std::uint32_t>()); break;
            case 3:
                if (!program.asked) program.readyBeforeCopy = true;
                events.Ready();
                break;
            case 4: events.Failed(); break;
            case 5: events.Damage(); break;
            default: act(); break;
        }
    }
    if (!program.done) act();
}

void ImageCopy(FuzzedDataProvider& input, Program& program) {
    wayland::ImageCopyEvents events;
    const auto act = [&] {
        if (!program.made) {
            if (events.Over()) {
                program.done = true;
            } else if (events.Listed()) {
                try {
                    if (!program.Make(events.Asked())) program.done = true;
                } catch (const wayland::CopyFailed&) {
                    program.done = true;
                }
                if (!program.done) {
                    events.Made();
                    events.Capture();
                    program.asked = true;
                }
            }
        } else if (events.Over()) {
            if (events.ready()) program.Take(false);  // the frame's transform turns it later
            program.done = true;
        }
    };
    while (!program.done && input.remaining_bytes() > 0) {
        switch (input.ConsumeIntegralInRange(0, 8)) {
            case 0: {
                const auto width = input.ConsumeIntegral<std::uint32_t>();
                const auto height = input.ConsumeIntegral<std::uint32_t>();
                if (program.made && !events.Over()) program.constraintsAfterMade = true;
                events.BufferSize(width, height);
                break;
            }
            case 1:
                if (program.made && !events.Over()) program.constraintsAfterMade = true;
                events.ShmFormat(input.PickValueInArray(kFormats));
                break;
            case 2:
                if (program.made && !events.Over()) program.constraintsAfterMade = true;
                events.Done();
                break;
            case 3: events.Stopped(); break;
            case 4: events.Transform(input.ConsumeIntegral<std::uint32_t>()); break;
            case 5: events.Damage(); break;
            case 6:
                if (!program.asked) program.readyBeforeCopy = true;
                events.Ready();
                break;
            case 7: events.Failed(); break;
            default: act(); break;
        }
    }
    if (!program.done) act();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const bool ext = input.ConsumeBool();
    // A small output, so that every buffer it allows is small. Its buffer is its mode, turned
    // or not: the transform only says how the picture lies in it.
    Program program;
    program.own = {input.ConsumeIntegralInRange(1, 64), input.ConsumeIntegralInRange(1, 64)};
    if (ext) {
        ImageCopy(input, program);
    } else {
        Screencopy(input, program);
    }
    return 0;
}
