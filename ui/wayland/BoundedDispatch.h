#pragma once
// Waiting on the compositor no later than a deadline: one that stops answering costs the wait
// and no more.
#include <wayland-client.h>

#include <chrono>
#include <functional>

namespace wayland {

using Deadline = std::chrono::steady_clock::time_point;

// Reads and dispatches the compositor's events until `done` turns true. Throws CopyFailed where
// the connection breaks, CompositorSilent where the deadline passes first.
void DispatchUntil(wl_display* display, Deadline deadline, const std::function<bool()>& done);

// Until the compositor has handled every request sent so far.
void BoundedRoundtrip(wl_display* display, Deadline deadline);

}  // namespace wayland
