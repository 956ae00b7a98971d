#include "ui/wayland/ShotCopy.h"

#include <utility>
#include <vector>

namespace wayland {

ShotCopy::ShotCopy(Connect connect, std::chrono::milliseconds limit)
    : connect_(std::move(connect)), limit_(limit) {}

Deadline ShotCopy::Due() const { return std::chrono::steady_clock::now() + limit_; }

ShotCopy::Readied ShotCopy::Start(base::Bounds monitor, bool ready) {
    Readied started{connect_(Due()), {}, monitor};
    started.offered = started.connection->offered();
    const Copier first = CopyOrder(started.offered).front();
    if (first == Copier::Portal) {
        started.connection.reset();  // asked only to learn that: nothing to keep it for
    } else if (ready) {
        started.connection->Ready(first, monitor, Due());
    }
    return started;
}

void ShotCopy::Prepare(base::Bounds monitor) {
    readied_.reset();
    try {
        readied_.emplace(Start(monitor, true));
    } catch (const CompositorSilent&) {
        // Asked again at the tick, it would keep the user waiting as long once more: this shot is
        // the portal's, as where no copy is offered.
        readied_.emplace(Readied{nullptr, {}, monitor});
    } catch (const std::exception&) {
        // the tick's turn
    }
}

std::optional<CopiedFrame> ShotCopy::Take(base::Bounds monitor) {
    std::optional<Readied> shot = std::exchange(readied_, std::nullopt);
    // Outputs laid out anew since the key: what was learnt of them then no longer holds.
    if (shot && shot->monitor != monitor) shot.reset();
    if (!shot) {
        try {
            shot.emplace(Start(monitor, false));
        } catch (const CopyFailed&) {
            return std::nullopt;  // no display to reach: the portal alone
        }
    }
    std::optional<CopiedFrame> copied;
    const std::vector<Copier> order = CopyOrder(shot->offered);
    FirstThatWorks(order, [&](Copier copier) {
        if (copier != Copier::Portal)
            copied.emplace(shot->connection->Copy(copier, monitor, Due()));
    });
    return copied;
}

}  // namespace wayland
