/*
 * Connects to the compositor, binds the globals a bench client needs and copies an output's frame
 * into shared memory kept between copies. The Globals constructor makes one round trip, during
 * which the registry listener fills its members. KeptCopy::Copy then waits twice on that
 * connection, first for the buffer shape and then for the result. The frame's callbacks only
 * record into a FrameState on Copy's stack, and Copy acts on it between the waits.
 */
#include "tests/bench/WaylandCopy.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string_view>

#include "virtual-keyboard-unstable-v1-client.h"
#include "wlr-screencopy-unstable-v1-client.h"

namespace bench {

void DestroyScreencopy(zwlr_screencopy_manager_v1* manager) noexcept {
    zwlr_screencopy_manager_v1_destroy(manager);
}
void DestroyKeyboards(zwp_virtual_keyboard_manager_v1* manager) noexcept {
    zwp_virtual_keyboard_manager_v1_destroy(manager);
}

namespace {

template <class T>
T* Bind(wl_registry* registry, std::uint32_t name, const wl_interface& interface,
        std::uint32_t offered, std::uint32_t wanted) {
    // Binding above the offered version is a protocol error, and going above the wanted one could
    // bring events the listeners here have no handler for. Offered 4 and wanted 3 binds 3; offered
    // 1 binds 1.
    return static_cast<T*>(wl_registry_bind(registry, name, &interface, std::min(offered, wanted)));
}

}  // namespace

const wl_registry_listener Globals::listener = {
    .global =
        [](void* data, wl_registry* registry, std::uint32_t name, const char* kind,
           std::uint32_t version) {
            auto& self = *static_cast<Globals*>(data);
            const std::string_view interface(kind);
            // The first global of this kind wins. The same test on wl_output means that with
            // several monitors the first one announced is copied.
            if (interface == wl_shm_interface.name && !self.shm_) {
                self.shm_.reset(Bind<wl_shm>(registry, name, wl_shm_interface, version, 1));
            } else if (interface == wl_output_interface.name && !self.output_) {
                self.output_.reset(
                    Bind<wl_output>(registry, name, wl_output_interface, version, 3));
            } else if (interface == wl_seat_interface.name && !self.seat_) {
                self.seat_.reset(Bind<wl_seat>(registry, name, wl_seat_interface, version, 5));
            } else if (interface == zwlr_screencopy_manager_v1_interface.name) {
                // Kept because Copy must know whether the frame will send buffer_done. The cap
                // matches the one passed to Bind below.
                self.screencopyVersion_ = std::min(version, 3u);
                self.screencopy_.reset(Bind<zwlr_screencopy_manager_v1>(
                    registry, name, zwlr_screencopy_manager_v1_interface, version, 3));
            } else if (interface == zwp_virtual_keyboard_manager_v1_interface.name) {
                self.keyboards_.reset(Bind<zwp_virtual_keyboard_manager_v1>(
                    registry, name, zwp_virtual_keyboard_manager_v1_interface, version, 1));
            }
        },
    .global_remove = [](void*, wl_registry*, std::uint32_t) {},
};

Globals::Globals() : display_(wl_display_connect(nullptr)) {
    if (!display_) throw std::runtime_error("no Wayland compositor to connect to");
    registry_.reset(wl_display_get_registry(display_.get()));
    wl_registry_add_listener(registry_.get(), &listener, this);
    // The registry's events are handled inside this round trip, so the members can be tested right
    // after it. Only wl_shm and an output are required here; the seat and both managers may stay
    // null, and users of them must check.
    if (wl_display_roundtrip(display_.get()) < 0 || !shm_ || !output_) Broken();
}

void Globals::Broken() { throw std::runtime_error("the compositor's connection broke"); }

namespace {

// One frame's events, as sway sends them.
struct FrameState {
    wayland::BufferShape shape;
    // A failure sets done as well as failed, so done alone means finished, not succeeded.
    bool listed = false, done = false, failed = false, yInvert = false;
    std::int64_t when = 0;
};

void DestroyFrame(zwlr_screencopy_frame_v1* frame) noexcept {
    zwlr_screencopy_frame_v1_destroy(frame);
}

const zwlr_screencopy_frame_v1_listener frameListener = {
    .buffer =
        [](void* data, zwlr_screencopy_frame_v1*, std::uint32_t format, std::uint32_t width,
           std::uint32_t height, std::uint32_t stride) {
            auto& state = *static_cast<FrameState*>(data);
            state.shape = {static_cast<int>(width), static_cast<int>(height),
                           static_cast<int>(stride), format};
        },
    .flags =
        [](void* data, zwlr_screencopy_frame_v1*, std::uint32_t flags) {
            static_cast<FrameState*>(data)->yInvert =
                flags & ZWLR_SCREENCOPY_FRAME_V1_FLAGS_Y_INVERT;
        },
    .ready =
        [](void* data, zwlr_screencopy_frame_v1*, std::uint32_t secondsHigh,
           std::uint32_t secondsLow, std::uint32_t nanoseconds) {
            auto& state = *static_cast<FrameState*>(data);
            // The seconds arrive as two 32-bit halves. The high one is widened before the shift,
            // since shifting a 32-bit value by 32 is undefined. High 0, low 12 and 500 nanoseconds
            // give 12000000500.
            const auto seconds = static_cast<std::int64_t>(
                (static_cast<std::uint64_t>(secondsHigh) << 32) | secondsLow);
            state.when = seconds * 1'000'000'000 + nanoseconds;
            state.done = true;
        },
    .failed =
        [](void* data, zwlr_screencopy_frame_v1*) {
            auto& state = *static_cast<FrameState*>(data);
            // Setting done too lets the second wait in Copy end; otherwise it would go on
            // dispatching after a failure.
            state.failed = state.done = true;
        },
    .damage = [](void*, zwlr_screencopy_frame_v1*, std::uint32_t, std::uint32_t, std::uint32_t,
                 std::uint32_t) {},
    .linux_dmabuf = [](void*, zwlr_screencopy_frame_v1*, std::uint32_t, std::uint32_t,
                       std::uint32_t) {},
    .buffer_done = [](void* data,
                      zwlr_screencopy_frame_v1*) { static_cast<FrameState*>(data)->listed = true; },
};

}  // namespace

std::int64_t KeptCopy::Copy(bool damaged) {
    if (!globals_.screencopy()) throw std::runtime_error("sway offers no wlr-screencopy");
    // Declared before the frame so that it is destroyed after it: the listener holds a pointer to
    // this state.
    FrameState state;
    // The 0 leaves the cursor out of the copy.
    base::Owned<zwlr_screencopy_frame_v1*, DestroyFrame> frame(
        zwlr_screencopy_manager_v1_capture_output(globals_.screencopy(), 0, globals_.output()));
    zwlr_screencopy_frame_v1_add_listener(frame.get(), &frameListener, &state);
    // Before version 3 the one buffer event ends the list.
    const bool listsAll = globals_.screencopyVersion() >= 3;
    // The shape must be known before a buffer can be made. From version 3 on buffer_done marks the
    // end of the list; earlier a width above zero shows that the one buffer event came.
    globals_.DispatchUntil(
        [&] { return state.failed || (listsAll ? state.listed : state.shape.width > 0); });
    if (state.failed) throw std::runtime_error("sway failed the copy");
    // An unchanged shape reuses the memory. A new one, as after a mode change, replaces it, so
    // pointers taken earlier from pixels() no longer hold.
    if (!kept_ || !(kept_->shape() == state.shape)) kept_.emplace(globals_.shm(), state.shape);
    if (damaged) {
        zwlr_screencopy_frame_v1_copy_with_damage(frame.get(), kept_->buffer());
    } else {
        zwlr_screencopy_frame_v1_copy(frame.get(), kept_->buffer());
    }
    // With damage asked for, this blocks for as long as the output stays unchanged.
    globals_.DispatchUntil([&] { return state.done; });
    if (state.failed) throw std::runtime_error("sway failed the copy");
    // Taken only after success, because the flags event comes in answer to the copy request.
    yInvert_ = state.yInvert;
    return state.when;
}

}  // namespace bench
