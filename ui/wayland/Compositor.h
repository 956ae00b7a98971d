#pragma once
// The Wayland desktop's compositor, reached directly (beside the X connection Xwayland serves):
// what it offers, and a copy of one output's picture into the program's shared memory.
#include <chrono>
#include <memory>

#include "base/Geometry.h"
#include "ui/wayland/CopyChoice.h"
#include "ui/wayland/Frame.h"
#include "ui/wayland/SharedMemory.h"

namespace wayland {

// An output's picture, kept after the connection is gone.
struct CopiedFrame {
    Mapping memory;
    FrameView view;  // of memory
};

class Compositor {
public:
    using Deadline = std::chrono::steady_clock::time_point;

    // Connects to the session's display (WAYLAND_DISPLAY) and learns its globals and outputs,
    // waiting no later than the deadline. Throws CopyFailed.
    explicit Compositor(Deadline deadline);
    ~Compositor();
    Compositor(const Compositor&) = delete;
    Compositor& operator=(const Compositor&) = delete;

    const Offered& offered() const noexcept;

    // The picture of the output laid out in the monitor's place (one of X's RandR monitors), by
    // the copier's protocol. Throws CopyFailed when the compositor refuses or fails the copy, or
    // gives no answer by the deadline.
    CopiedFrame CopyOutput(Copier copier, base::Bounds monitor);

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace wayland
