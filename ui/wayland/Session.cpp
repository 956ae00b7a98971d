/*
 * Answers yes on either of two signs: a non-empty WAYLAND_DISPLAY, or a session type of exactly
 * "wayland". Null and empty values count as unset.
 */
#include "ui/wayland/Session.h"

#include <cstdlib>
#include <cstring>

namespace wayland {

bool IsWaylandSession(const char* waylandDisplay, const char* sessionType) noexcept {
    return (waylandDisplay && *waylandDisplay) ||
           (sessionType && std::strcmp(sessionType, "wayland") == 0);
}

bool WaylandSession() noexcept {
    return IsWaylandSession(std::getenv("WAYLAND_DISPLAY"), std::getenv("XDG_SESSION_TYPE"));
}

}  // namespace wayland
