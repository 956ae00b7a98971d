#pragma once
// The screen of a Wayland desktop, where an X client (under Xwayland) sees only black: its
// picture comes from the compositor's own copy where it offers one, else from the desktop's
// portal.
#include <memory>
#include <optional>

#include "ui/ScreenSource.h"
#include "ui/wayland/OutputChoice.h"
#include "ui/x11/PortalPicture.h"

namespace x11 {

// Whether the session is a Wayland one, from what it tells its programs (WAYLAND_DISPLAY,
// XDG_SESSION_TYPE; either may be null). Never guessed from what the screen shows.
bool IsWaylandSession(const char* waylandDisplay, const char* sessionType) noexcept;
// The same, for this program's session.
bool WaylandSession() noexcept;

// The output in the primary monitor's place, in its own pixels (its mode, turned as it is shown):
// the screen's size on a Wayland desktop, where X's monitors have the outputs' logical sizes.
// Asked of the compositor now; nothing where none answers or none lies in the monitor's place.
std::optional<wayland::PixelSize> PrimaryOutputPixels();

// Where the primary monitor's output lies in the desktop's layout of its outputs, as the
// compositor lays them out; X's own layout of its monitors where the compositor does not tell.
ScreenLayout DesktopLayout();

// The screen as the portal pictures it: Await asks for the picture and reads the portal's file,
// deleting it; CopyOnto places the primary monitor's part of it.
std::unique_ptr<ui::ScreenSource> PortalScreen();

// The compositor's copy of the primary monitor's output where it offers ext-image-copy-capture or
// wlr-screencopy, else, or when it refuses or fails the copy, the portal's picture.
std::unique_ptr<ui::ScreenSource> WaylandScreen();

}  // namespace x11
