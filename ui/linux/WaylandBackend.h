#pragma once
#include <memory>

#include "ui/linux/Backend.h"

namespace ui {

// The program as the compositor's own client. Throws where no compositor answers or it lacks
// what the windows need (xdg-shell, shared memory).
std::unique_ptr<Backend> WaylandBackend();

}  // namespace ui
