#pragma once
// Whether the program runs in a Wayland session, from what the session tells its programs.
namespace wayland {

// From WAYLAND_DISPLAY and XDG_SESSION_TYPE (either may be null). Never guessed from what the
// screen shows.
bool IsWaylandSession(const char* waylandDisplay, const char* sessionType) noexcept;
// The same, for this program's session.
bool WaylandSession() noexcept;

}  // namespace wayland
