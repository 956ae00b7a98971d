/*
 * Turns what the compositor offers into an ordered list of copiers, and runs a caller's attempt
 * down such a list until one returns without throwing.
 */
#include "ui/wayland/CopyChoice.h"

namespace wayland {

std::vector<Copier> CopyOrder(const Offered& offered) {
    std::vector<Copier> order;
    if (offered.imageCopyCapture && offered.outputCaptureSource) {
        order.push_back(Copier::ImageCopyCapture);
    } else if (offered.screencopy) {
        order.push_back(Copier::Screencopy);
    }
    order.push_back(Copier::Portal);
    return order;
}

void FirstThatWorks(std::span<const Copier> order, const std::function<void(Copier)>& attempt) {
    for (std::size_t i = 0; i < order.size(); ++i) {
        // The portal or last entry runs outside the try, so its CopyFailed reaches the caller; an
        // empty order attempts nothing.
        const bool last = i + 1 == order.size();
        if (order[i] == Copier::Portal || last) {
            attempt(order[i]);
            return;
        }
        try {
            attempt(order[i]);
            return;
        } catch (const CopyFailed&) {
            // the next way's turn
        }
    }
}

}  // namespace wayland
