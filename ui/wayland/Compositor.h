#pragma once
// The Wayland desktop's compositor, reached directly (beside the X connection Xwayland serves):
// what it offers, and a copy of one output's picture into the program's shared memory.
#include <memory>
#include <vector>

#include "base/Geometry.h"
#include "ui/wayland/CopyChoice.h"
#include "ui/wayland/OutputChoice.h"
#include "ui/wayland/ShotCopy.h"

namespace wayland {

class Compositor final : public Connection {
public:
    // Connects to the session's display (WAYLAND_DISPLAY) and learns its globals and outputs,
    // waiting no later than the deadline. Throws CopyFailed.
    explicit Compositor(Deadline deadline);
    ~Compositor() override;
    Compositor(const Compositor&) = delete;
    Compositor& operator=(const Compositor&) = delete;

    const Offered& offered() const noexcept override;

    // The output laid out in the monitor's place (one of X's RandR monitors) chosen, and what the
    // copier's protocol needs for it made: its frame or session and the buffer, whose pages are
    // in place before the compositor writes them.
    void Ready(Copier copier, base::Bounds monitor, Deadline deadline) override;

    // The picture of the output in the monitor's place, by the copier's protocol.
    CopiedFrame Copy(Copier copier, base::Bounds monitor, Deadline deadline) override;

    // The outputs as learnt at the connection, in the compositor's order.
    std::vector<OutputPlace> Outputs() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace wayland
