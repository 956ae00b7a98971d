#include "base/posix/HiddenName.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cstdint>
#include <cstdio>

#include "base/posix/RemovedOnSignal.h"

namespace posix {

namespace {

int MoveOverPlaceholder(int folder, const char* hidden, const char* name) {
    // Nor a move that replaces nothing: the name is taken first by an empty file of the program's
    // own, created exclusively, which the move then replaces. Only SIGKILL in between can leave
    // that empty file.
    const SignalsHeld held;
    const int placeholder = ::openat(folder, name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (placeholder < 0) return errno;
    struct stat made {};
    ::fstat(placeholder, &made);
    // Closed first: some network file systems move nothing over an open file.
    ::close(placeholder);
    if (::renameat(folder, hidden, folder, name) == 0) return 0;
    const int code = errno;
    RemoveIfSame(folder, name, made);
    return code;
}

}  // namespace

std::string NewHiddenName() {
    std::uint64_t bits = 0;
    if (::getrandom(&bits, sizeof bits, GRND_NONBLOCK) != sizeof bits) {
        timespec now{};
        ::clock_gettime(CLOCK_MONOTONIC, &now);
        bits = static_cast<std::uint64_t>(now.tv_nsec) ^
               (static_cast<std::uint64_t>(::getpid()) << 32) ^
               static_cast<std::uint64_t>(now.tv_sec);
    }
    char name[40];
    std::snprintf(name, sizeof name, ".snimar-%016" PRIx64 ".part", bits);
    return name;
}

int LinkHidden(int folder, const char* hidden, const char* name) {
    if (::linkat(folder, hidden, folder, name, 0) == 0) return 0;
    const int code = errno;
    if (code != EPERM && code != EOPNOTSUPP && code != ENOSYS && code != EMLINK) return code;
    // No hard links here (FAT, exFAT, some network and FUSE file systems): the file is moved to
    // the name instead, replacing nothing.
    if (::renameat2(folder, hidden, folder, name, RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return errno;
    return MoveOverPlaceholder(folder, hidden, name);
}

}  // namespace posix
