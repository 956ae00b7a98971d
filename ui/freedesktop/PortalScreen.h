#pragma once
// The screen as the desktop's screenshot portal pictures it, where a program cannot read it
// itself (a Wayland desktop).
#include <functional>
#include <memory>

#include "ui/ScreenSource.h"
#include "ui/freedesktop/PortalPicture.h"

namespace freedesktop {

// Await asks for the picture and reads the portal's file, deleting it; CopyOnto places the
// primary monitor's part of it. `layout` reads where that monitor lies on the desktop, as the
// portal is asked.
std::unique_ptr<ui::ScreenSource> PortalScreen(std::function<ScreenLayout()> layout);

}  // namespace freedesktop
