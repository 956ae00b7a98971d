#pragma once
// Which of the compositor's outputs is the X screen's primary monitor: Xwayland lays its RandR
// monitors out as the compositor lays out the outputs, so the one in the same place, of the same
// size, is it.
#include <cstddef>
#include <optional>
#include <span>

#include "base/Geometry.h"

namespace wayland {

// The output in the monitor's place, else, where the compositor has only one, that one; nothing
// when neither tells.
std::optional<std::size_t> ChooseOutput(std::span<const base::Bounds> outputs,
                                        base::Bounds monitor);

}  // namespace wayland
