#pragma once
// One shot's copy from the compositor in two steps: readied at the key, while the window hides
// (the connection, what the compositor offers, the output, the shared memory), and taken at the
// tick, when only the frame is left to ask for. Rules only: the connection is given to it.
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "base/Geometry.h"
#include "ui/wayland/BoundedDispatch.h"
#include "ui/wayland/CopyChoice.h"
#include "ui/wayland/Frame.h"
#include "ui/wayland/SharedMemory.h"

namespace wayland {

// An output's picture, kept after the connection is gone.
struct CopiedFrame {
    Mapping memory;
    FrameView view;  // of memory
};

// What a shot needs of the compositor, once connected.
class Connection {
public:
    virtual ~Connection() = default;
    virtual const Offered& offered() const noexcept = 0;
    // Makes, ahead of the copy, what the copier needs for the output in the monitor's place.
    // Throws CopyFailed.
    virtual void Ready(Copier copier, base::Bounds monitor, Deadline deadline) = 0;
    // The picture of the output in the monitor's place: through what Ready made for the same
    // copier and monitor, else made now. Throws CopyFailed when the compositor refuses or fails
    // the copy, or gives no answer by the deadline.
    virtual CopiedFrame Copy(Copier copier, base::Bounds monitor, Deadline deadline) = 0;
};

class ShotCopy {
public:
    // Connects to the session's compositor, waiting no later than the deadline. Throws
    // CopyFailed when there is none to reach.
    using Connect = std::function<std::unique_ptr<Connection>(Deadline)>;

    // Each step waits for the compositor no longer than `limit`.
    ShotCopy(Connect connect, std::chrono::milliseconds limit);

    // At the key: connects and readies the copy of the output in the primary monitor's place.
    // Whatever fails here leaves nothing readied, and the tick starts again, meeting the same
    // failure where it lasts. Where the compositor offers no copy, or gave no answer in time,
    // that is all it keeps: the tick goes straight to the portal.
    void Prepare(base::Bounds monitor);

    // At the tick: the compositor's picture of the monitor, or nothing where the portal is to
    // picture the screen (no copy offered, or the copy failed). What the key readied serves only
    // while the primary monitor is the one it was readied for; either way, nothing readied and
    // no connection is left afterwards, whatever the outcome. Anything but a failed copy goes to
    // the caller.
    std::optional<CopiedFrame> Take(base::Bounds monitor);

private:
    struct Readied {
        std::unique_ptr<Connection> connection;  // none where no copy is offered
        Offered offered;
        base::Bounds monitor;
    };
    Readied Start(base::Bounds monitor, bool ready);
    Deadline Due() const;

    Connect connect_;
    std::chrono::milliseconds limit_;
    std::optional<Readied> readied_;
};

}  // namespace wayland
