#pragma once
// What the bench's own Wayland clients need of sway: the globals of one connection, and one
// wlr-screencopy frame of the output copied into a buffer the client keeps.
#include <wayland-client.h>

#include <cstdint>
#include <optional>

#include "ui/wayland/FrameEvents.h"
#include "ui/wayland/Proxy.h"
#include "ui/wayland/SharedMemory.h"

struct zwlr_screencopy_manager_v1;
struct zwp_virtual_keyboard_manager_v1;

namespace bench {

void DestroyScreencopy(zwlr_screencopy_manager_v1* manager) noexcept;
void DestroyKeyboards(zwp_virtual_keyboard_manager_v1* manager) noexcept;
inline void ReleaseSeat(wl_seat* seat) noexcept { wl_seat_release(seat); }

// The connection and what it binds: the first output, the seat, and the managers offered.
// Throws std::runtime_error where no compositor answers.
class Globals {
public:
    Globals();
    Globals(const Globals&) = delete;
    Globals& operator=(const Globals&) = delete;

    wl_display* display() const noexcept { return display_.get(); }
    wl_shm* shm() const noexcept { return shm_.get(); }
    wl_output* output() const noexcept { return output_.get(); }
    wl_seat* seat() const noexcept { return seat_.get(); }
    zwlr_screencopy_manager_v1* screencopy() const noexcept { return screencopy_.get(); }
    std::uint32_t screencopyVersion() const noexcept { return screencopyVersion_; }
    zwp_virtual_keyboard_manager_v1* keyboards() const noexcept { return keyboards_.get(); }
    // Runs the connection's events until `done` says so. Throws when the connection breaks.
    template <class Done>
    void DispatchUntil(Done&& done) {
        while (!done()) {
            if (wl_display_dispatch(display_.get()) < 0) Broken();
        }
    }

private:
    [[noreturn]] static void Broken();
    static const wl_registry_listener listener;

    wayland::Display display_;
    wayland::Registry registry_;
    wayland::Shm shm_;
    wayland::Output output_;
    base::Owned<wl_seat*, ReleaseSeat> seat_;
    base::Owned<zwlr_screencopy_manager_v1*, DestroyScreencopy> screencopy_;
    std::uint32_t screencopyVersion_ = 0;
    base::Owned<zwp_virtual_keyboard_manager_v1*, DestroyKeyboards> keyboards_;
};

// One copy of the whole output into a kept buffer, made at the first copy of the shape sway
// asks for. With `damaged`, sway answers only once something on the output changed.
class KeptCopy {
public:
    explicit KeptCopy(Globals& globals) : globals_(globals) {}

    // The monotonic time sway gives the frame (the output's commit that showed it), in ns.
    // Throws std::runtime_error when sway fails the copy.
    std::int64_t Copy(bool damaged);

    const wayland::BufferShape& shape() const { return kept_->shape(); }
    const std::byte* pixels() const { return kept_->bytes().data(); }
    bool yInvert() const noexcept { return yInvert_; }

private:
    Globals& globals_;
    std::optional<wayland::SharedMemory> kept_;
    bool yInvert_ = false;
};

}  // namespace bench
