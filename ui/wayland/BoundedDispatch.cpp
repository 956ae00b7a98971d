/*
 * Waits for Wayland events with poll between libwayland's prepare and read, so that a deadline can
 * end the wait. The roundtrip is the same loop, ended by a sync callback that sets a flag.
 */
#include "ui/wayland/BoundedDispatch.h"

#include <poll.h>

#include <cerrno>

#include "ui/wayland/CopyChoice.h"
#include "ui/wayland/Proxy.h"

namespace wayland {

void DispatchUntil(wl_display* d, Deadline deadline, const std::function<bool()>& done) {
    while (!done()) {
        // Fails while events are still queued: they are dispatched and done is asked again before
        // any waiting. Once it succeeds, each path must read or cancel.
        if (wl_display_prepare_read(d) != 0) {
            if (wl_display_dispatch_pending(d) < 0) throw CopyFailed("connection lost");
            continue;
        }
        short events = POLLIN;
        if (wl_display_flush(d) < 0) {
            if (errno != EAGAIN) {
                wl_display_cancel_read(d);
                throw CopyFailed("connection lost");
            }
            // The socket is full: poll also wakes when it can be written, and the next turn
            // flushes the rest.
            events |= POLLOUT;
        }
        // Rounded up, so 0.4 ms left waits 1 ms instead of counting as expired.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            wl_display_cancel_read(d);
            throw CompositorSilent();
        }
        pollfd watched{wl_display_get_fd(d), events, 0};
        const int polled = poll(&watched, 1, static_cast<int>(left.count()));
        if (polled <= 0 || !(watched.revents & POLLIN)) {
            wl_display_cancel_read(d);
            if (polled < 0 && errno != EINTR) throw CopyFailed("poll failed");
            continue;
        }
        if (wl_display_read_events(d) < 0 || wl_display_dispatch_pending(d) < 0) {
            throw CopyFailed("connection lost");
        }
    }
}

void BoundedRoundtrip(wl_display* display, Deadline deadline) {
    static const wl_callback_listener listener{
        .done = [](void* data, wl_callback*, std::uint32_t) { *static_cast<bool*>(data) = true; },
    };
    bool done = false;
    const Callback sync(wl_display_sync(display));
    wl_callback_add_listener(sync.get(), &listener, &done);
    DispatchUntil(display, deadline, [&] { return done; });
}

}  // namespace wayland
