#pragma once
// The screen of a Wayland desktop, where an X client (under Xwayland) sees only black: its
// picture comes from the desktop's portal instead.
#include <X11/Xlib.h>

#include "base/Geometry.h"

namespace x11 {

// Whether the session is a Wayland one, from what it tells its programs (WAYLAND_DISPLAY,
// XDG_SESSION_TYPE; either may be null). Never guessed from what the screen shows.
bool IsWaylandSession(const char* waylandDisplay, const char* sessionType) noexcept;
// The same, for this program's session.
bool WaylandSession() noexcept;

// The X screen's `box` (root coordinates) as the portal shows it, onto the target's
// `destination` box. The portal's file is deleted once read.
void ReadScreenThroughPortal(XImage& target, base::Bounds destination, base::Bounds box);

}  // namespace x11
