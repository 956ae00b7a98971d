#pragma once
// The program's own connection to the compositor's socket, made without ever blocking: a display
// that accepts nobody, or answers late, costs no more than the wait the shot allows. Only
// WAYLAND_DISPLAY says where it is; a socket some launcher passed down (WAYLAND_SOCKET) is not
// the program's to take at every shot, and is left alone.
#include <chrono>
#include <optional>
#include <string>

#include "base/Owned.h"

namespace wayland {

// The socket's path: WAYLAND_DISPLAY itself where absolute, else under XDG_RUNTIME_DIR. Nothing
// where neither says, or where the path does not fit a socket address.
std::optional<std::string> DisplaySocketPath(const char* display, const char* runtimeDir);

void CloseSocket(int fd) noexcept;
using Socket = base::Owned<int, CloseSocket, -1>;

// A non-blocking socket connected to the session's display, connected no later than the
// deadline. Throws CopyFailed.
Socket ConnectDisplay(std::chrono::steady_clock::time_point deadline);

}  // namespace wayland
