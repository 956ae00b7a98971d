#include "ui/wayland/OutputChoice.h"

namespace wayland {

std::optional<std::size_t> ChooseOutput(std::span<const base::Bounds> outputs,
                                        base::Bounds monitor) {
    // Mirrored outputs share a place and show the same: the first will do.
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        if (outputs[i] == monitor) return i;
    }
    if (outputs.size() == 1) return 0;
    return std::nullopt;
}

}  // namespace wayland
