#pragma once
#include <memory>

#include "ui/linux/Backend.h"

namespace ui {

// The X11 backend over the display DISPLAY names, opened now; throws base::Error when there is
// none to open.
std::unique_ptr<Backend> MakeX11Backend();

}  // namespace ui
