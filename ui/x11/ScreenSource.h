#pragma once
// The X server's own screen as the capture's source, where the server shows it (an X session).
#include <memory>

#include "ui/ScreenSource.h"

namespace x11 {

// The primary monitor read through shared memory where the server offers it.
std::unique_ptr<ui::ScreenSource> XScreen();

}  // namespace x11
