// What the compositor says of one copy, in and out of its protocol's order: which sequences give
// a frame, and that a frame is only ever read inside the buffer made for it, at the output's size.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ui/wayland/CopyChoice.h"
#include "ui/wayland/FrameEvents.h"

namespace wayland {
namespace {

constexpr PixelSize kOutput{1024, 768};
// The stride is exactly 1024 pixels of 4 bytes, 4096, with no padding, so the whole buffer is 4096
// * 768 = 3145728 bytes.
constexpr BufferShape kShape{1024, 768, 4096, shm::kXrgb8888};

// The program's side of a wlroots copy, as Compositor runs it: the buffer made once the kinds are
// listed, then the copy asked for. `before` and `after` are the compositor's events around the
// copy request. Whether the copy ends ready.
bool WlrCopy(const std::function<void(ScreencopyEvents&)>& before,
             const std::function<void(ScreencopyEvents&)>& after) {
    // True stands for a compositor that closes its list with BufferDone; without that event
    // Listed() stays false.
    ScreencopyEvents events(true);
    before(events);
    if (!events.Listed()) return false;
    try {
        // A CopyFailed from either call ends the run before Copy(), so `after` is never played for
        // a refused buffer.
        CheckBuffer(events.Asked(), kOutput);
    } catch (const CopyFailed&) {
        return false;
    }
    // Copy() divides the events: Flags and Ready count after it, and a Buffer arriving after it
    // spoils the copy.
    events.Copy();
    after(events);
    return events.ready();
}

// A case gives false whether the list, the buffer check or the later events refuse it; the table
// does not tell these apart.
TEST(ScreencopyEvents, ReadyOnlyAfterTheProgramsCopyOfOneListedBuffer) {
    const auto list = [](ScreencopyEvents& e) {
        e.Buffer(shm::kXrgb8888, 1024, 768, 4096);
        e.BufferDone();
    };
    const auto finish = [](ScreencopyEvents& e) {
        e.Flags(0);
        e.Ready();
    };
    const auto none = [](ScreencopyEvents&) {};
    const struct {
        const char* name;
        std::function<void(ScreencopyEvents&)> before, after;
        bool ready;
    } cases[] = {
        {"in order", list, finish, true},
        {"damage before ready", list,
         [](ScreencopyEvents& e) {
             e.Flags(0);
             e.Damage();
             e.Ready();
         },
         true},
        {"ready before the copy",
         [&](ScreencopyEvents& e) {
             list(e);
             // The early Ready must spoil the copy for good: `finish` may still follow in the
             // right order and must not mend it.
             e.Ready();
         },
         finish, false},
        {"flags before the copy",
         [&](ScreencopyEvents& e) {
             list(e);
             e.Flags(0);
         },
         finish, false},
        {"a taller buffer after the list ended",
         [&](ScreencopyEvents& e) {
             list(e);
             // 1536 rows of 4096 bytes need 6 MiB, twice what the listed buffer holds.
             e.Buffer(shm::kXrgb8888, 1024, 1536, 4096);
         },
         finish, false},
        {"a taller buffer during the copy", list,
         [&](ScreencopyEvents& e) {
             e.Buffer(shm::kXrgb8888, 1024, 1536, 4096);
             finish(e);
         },
         false},
        {"the list ended twice",
         [&](ScreencopyEvents& e) {
             list(e);
             e.BufferDone();
         },
         finish, false},
        {"twice the output's height",
         [](ScreencopyEvents& e) {
             // Width and stride agree here; the height alone differs from the output's 768.
             e.Buffer(shm::kXrgb8888, 1024, 1536, 4096);
             e.BufferDone();
         },
         finish, false},
        {"2 GiB for the output",
         [](ScreencopyEvents& e) {
             // The stride fits the width, 16384 * 4 = 65536, and 65536 * 32767 = 2147418112 bytes
             // still fits a signed 32-bit size, so an overflow check alone would let it through.
             e.Buffer(shm::kXrgb8888, 16384, 32767, 65536);
             e.BufferDone();
         },
         finish, false},
        {"16x16 for the output",
         [](ScreencopyEvents& e) {
             e.Buffer(shm::kXrgb8888, 16, 16, 64);
             e.BufferDone();
         },
         finish, false},
        {"rows padded past reason",
         [](ScreencopyEvents& e) {
             // One 4-byte pixel beyond the padding allowed, the nearest stride over the limit that
             // still holds whole pixels.
             e.Buffer(shm::kXrgb8888, 1024, 768, 1024 * 4 + kRowPadding + 4);
             e.BufferDone();
         },
         finish, false},
        {"rows shorter than their pixels",
         [](ScreencopyEvents& e) {
             // 4092 bytes hold 1023 pixels of 4 bytes, one short of the row.
             e.Buffer(shm::kXrgb8888, 1024, 768, 4092);
             e.BufferDone();
         },
         finish, false},
        {"no buffer kind the program reads",
         [](ScreencopyEvents& e) {
             e.Buffer(0x12345678, 1024, 768, 4096);
             e.BufferDone();
         },
         finish, false},
        {"failed", list,
         [](ScreencopyEvents& e) {
             e.Flags(0);
             e.Failed();
             // A Ready after Failed must not revive the copy.
             e.Ready();
         },
         false},
        {"never ready", list, none, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WlrCopy(c.before, c.after), c.ready);
    }
}

TEST(ScreencopyEvents, TheBestFormatListedIsAskedForAndTheFirstBufferEndsAnOldList) {
    ScreencopyEvents listed(true);
    // The stride follows the format: 1024 pixels of 2 bytes make 2048. The format expected back is
    // listed second of three, so neither the first nor the last is simply taken.
    listed.Buffer(shm::kRgb565, 1024, 768, 2048);
    listed.Buffer(shm::kXrgb8888, 1024, 768, 4096);
    listed.Buffer(shm::kAbgr8888, 1024, 768, 4096);
    EXPECT_FALSE(listed.Listed());
    listed.BufferDone();
    EXPECT_EQ(listed.Asked(), kShape);

    // With false no BufferDone is awaited: the single Buffer makes Listed() true.
    ScreencopyEvents old(false);  // before version 3
    old.Buffer(shm::kXrgb8888, 1024, 768, 4096);
    EXPECT_TRUE(old.Listed());
    old.Copy();
    old.Flags(1);  // y inverted
    old.Ready();
    EXPECT_TRUE(old.ready());
    EXPECT_TRUE(old.yInvert());
}

TEST(ImageCopyEvents, ConstraintsCountOnlyUntilTheBufferIsMadeAndReadyOnlyAfterCapture) {
    // No stride is given in these events; the 4096 expected from Asked() has to come from 1024
    // pixels of 4 bytes. Done closes the batch.
    const auto constraints = [](ImageCopyEvents& e, std::uint32_t height) {
        e.BufferSize(1024, height);
        e.ShmFormat(shm::kArgb8888);
        e.ShmFormat(shm::kXrgb8888);
        e.Done();
    };
    {
        SCOPED_TRACE("in order, after a first batch replaced by a second");
        ImageCopyEvents e;
        constraints(e, 1536);
        // Before Made() a new batch is allowed and replaces the old: Asked() must give 768 rows,
        // not 1536.
        constraints(e, 768);
        ASSERT_EQ(e.Asked(), kShape);
        e.Made();
        e.Capture();
        e.Transform(0);
        e.Damage();
        e.Ready();
        EXPECT_TRUE(e.ready());
    }
    {
        SCOPED_TRACE("a taller buffer_size after the capture began");
        ImageCopyEvents e;
        constraints(e, 768);
        e.Made();
        e.Capture();
        e.BufferSize(1024, 1536);
        e.Ready();
        EXPECT_FALSE(e.ready());
        // Over() must be true although the copy failed, so that a caller waiting on it can stop.
        EXPECT_TRUE(e.Over());
    }
    {
        SCOPED_TRACE("new constraints between the buffer made and the capture");
        ImageCopyEvents e;
        constraints(e, 768);
        e.Made();
        // The same size as before still spoils the copy, because the buffer has already been made.
        constraints(e, 768);
        e.Capture();
        e.Ready();
        EXPECT_FALSE(e.ready());
    }
    {
        SCOPED_TRACE("ready before the capture");
        ImageCopyEvents e;
        constraints(e, 768);
        e.Made();
        e.Ready();
        e.Capture();
        e.Ready();
        EXPECT_FALSE(e.ready());
    }
    {
        SCOPED_TRACE("stopped");
        ImageCopyEvents e;
        e.BufferSize(1024, 768);
        // No Done came, yet Listed() turns true, which ends the wait for the list; Asked() then
        // reports the failure by throwing.
        e.Stopped();
        EXPECT_TRUE(e.Listed());
        EXPECT_THROW(e.Asked(), CopyFailed);
    }
}

TEST(TakeFrame, ReadsOnlyTheBufferItWasMadeAsAndOnlyAtTheOutputsSize) {
    const std::vector<std::byte> mapped(std::size_t{4096} * 768);
    const FrameView view = TakeFrame(mapped, kShape, kOutput, true);
    EXPECT_EQ(view.bytes.size(), mapped.size());
    // Inverted rows count from the end: Row(0) starts at 4096 * 767 = 3141632 and Row(767) at 0.
    EXPECT_EQ(view.Row(0),
              mapped.data() + std::ptrdiff_t{4096} * 767);  // y inverted: the last row first
    EXPECT_EQ(view.Row(767), mapped.data());

    // The first mapping is one row short. The 384-row and 2048-stride shapes both fit inside their
    // mappings, so the size and stride checks must refuse them without help from the length check.
    const struct {
        const char* name;
        BufferShape made;
        std::size_t mappedBytes;
    } refused[] = {
        {"taller than its mapping", {1024, 768, 4096, shm::kXrgb8888}, std::size_t{4096} * 767},
        {"not the output's size", {1024, 384, 4096, shm::kXrgb8888}, std::size_t{4096} * 768},
        {"rows longer than their stride",
         {1024, 768, 2048, shm::kXrgb8888},
         std::size_t{4096} * 768},
        {"an unknown format", {1024, 768, 4096, 7}, std::size_t{4096} * 768},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        const std::vector<std::byte> bytes(c.mappedBytes);
        EXPECT_THROW(TakeFrame(bytes, c.made, kOutput, false), CopyFailed);
    }
}

}  // namespace
}  // namespace wayland
