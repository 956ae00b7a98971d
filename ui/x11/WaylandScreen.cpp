#include "ui/x11/WaylandScreen.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/Error.h"
#include "base/Owned.h"
#include "base/posix/Posix.h"
#include "ui/x11/FileUri.h"
#include "ui/x11/Portal.h"
#include "ui/x11/PortalPicture.h"
#include "ui/x11/Screen.h"
#include "ui/x11/X11.h"

namespace x11 {

namespace {

// The desktop may ask the user the first time; past this nobody is answering.
constexpr std::chrono::seconds kPortalLimit{30};

inline void CloseFd(int fd) noexcept { ::close(fd); }
using OwnedFd = base::Owned<int, CloseFd, -1>;

[[noreturn]] void FailToRead(const std::string& path, int code) {
    throw base::Error(u"Не удалось прочитать снимок экрана, сделанный рабочим столом (" +
                      base::FromUtf8(path) + u"): " + posix::SystemMessage(code));
}

std::vector<std::byte> ReadFile(const std::string& path) {
    const OwnedFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (!fd) FailToRead(path, errno);
    std::vector<std::byte> bytes;
    std::byte chunk[64 * 1024];
    for (;;) {
        const ssize_t got = ::read(fd.get(), chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) FailToRead(path, errno);
        if (got == 0) return bytes;
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
}

}  // namespace

bool IsWaylandSession(const char* waylandDisplay, const char* sessionType) noexcept {
    return (waylandDisplay && *waylandDisplay) ||
           (sessionType && std::strcmp(sessionType, "wayland") == 0);
}

bool WaylandSession() noexcept {
    return IsWaylandSession(std::getenv("WAYLAND_DISPLAY"), std::getenv("XDG_SESSION_TYPE"));
}

void ReadScreenThroughPortal(XImage& target, base::Bounds destination, base::Bounds box) {
    const std::string uri = PortalScreenshotUri(kPortalLimit);
    const std::optional<std::string> path = LocalPathOfFileUri(uri);
    if (!path) {
        throw base::Error(u"Снимок экрана не сделан: рабочий стол положил его не в местный файл (" +
                          base::FromUtf8(uri) + u").");
    }
    // Read, then gone at once: the shot is ours, and the user's picture folder is not the place
    // for it, whether it turns out readable or not.
    const std::vector<std::byte> png = ReadFile(*path);
    ::unlink(path->c_str());
    const auto& x = X();
    const ScreenLayout layout{DisplayWidth(x.display, x.screen), DisplayHeight(x.display, x.screen),
                              PrimaryMonitor()};
    PlacePortalPicture(png, layout, box, target, destination);
}

}  // namespace x11
