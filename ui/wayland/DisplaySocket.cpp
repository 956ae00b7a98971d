/*
 * Connects to the Wayland display's local socket without blocking past a deadline. The path is
 * worked out from the environment first, then a non-blocking connect is started, and poll waits
 * for its outcome if it isn't settled at once. Each failure is thrown as CopyFailed, a timeout as
 * its subclass CompositorSilent.
 */
#include "ui/wayland/DisplaySocket.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "ui/wayland/CopyChoice.h"

namespace wayland {

std::optional<std::string> DisplaySocketPath(const char* display, const char* runtimeDir) {
    if (!display || !*display) return std::nullopt;
    std::string path;
    if (display[0] == '/') {
        path = display;
    } else {
        if (!runtimeDir || runtimeDir[0] != '/') return std::nullopt;
        path = std::string(runtimeDir) + "/" + display;
    }
    // The longest path is one byte short of sun_path, which leaves room for the terminating null
    // that ConnectDisplay copies along. For example, wayland-1 in /run/user/1000 gives
    // /run/user/1000/wayland-1, 24 bytes and the null.
    if (path.size() >= sizeof(sockaddr_un::sun_path)) return std::nullopt;
    return path;
}

void CloseSocket(int fd) noexcept { close(fd); }

Socket ConnectDisplay(std::chrono::steady_clock::time_point deadline) {
    const std::optional<std::string> path =
        DisplaySocketPath(std::getenv("WAYLAND_DISPLAY"), std::getenv("XDG_RUNTIME_DIR"));
    if (!path) throw CopyFailed("no Wayland display to connect to");
    Socket socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!socket) throw CopyFailed("no socket");
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path->c_str(), path->size() + 1);
    if (connect(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
        return socket;
    }
    // A local socket whose queue is full says so at once (EAGAIN): nobody is taking connections.
    if (errno != EINPROGRESS && errno != EINTR)
        throw CopyFailed("the display refused a connection");
    for (;;) {
        // Worked out anew each round, so interrupted waits don't add up past the deadline.
        // Rounding up turns 0.4 ms left into a wait of 1 ms, not a timeout.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) throw CompositorSilent();
        pollfd watched{socket.get(), POLLOUT, 0};
        const int polled = poll(&watched, 1, static_cast<int>(left.count()));
        if (polled < 0 && errno != EINTR) throw CopyFailed("poll failed");
        if (polled <= 0) continue;
        int error = 0;
        socklen_t length = sizeof error;
        // POLLOUT says only that the connect has ended; SO_ERROR tells whether it succeeded.
        if (getsockopt(socket.get(), SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0) {
            throw CopyFailed("the display refused a connection");
        }
        return socket;
    }
}

}  // namespace wayland
