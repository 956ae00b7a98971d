#include "base/posix/HiddenDraft.h"

#include <fcntl.h>
#include <sys/random.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cstdint>
#include <cstdio>

namespace posix {

namespace {

// Random, so that another program cannot take it ahead of time; ".part" tells what a leftover is.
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

}  // namespace

HiddenDraft::HiddenDraft(const base::NewFile::Names& names, int count) : Draft(names, count) {
    for (int tries = 0;; ++tries) {
        hidden_ = NewHiddenName();
        // A signal between the create and the handler would leave the file behind.
        const SignalsHeld held;
        // O_EXCL: nothing already there is ever written into. 0666 leaves the rest to the umask.
        Opened(::openat(Folder(), hidden_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
        if (file_) {
            removal_.emplace(Folder(), hidden_, Made());
            return;
        }
        const int code = errno;
        if (code != EEXIST || tries == 100) ThrowCreateError(code);
    }
}

HiddenDraft::~HiddenDraft() {
    // Not kept: a write failed, or no name was free; nothing half-written may stay behind.
    file_.reset();
    RemoveHidden();
}

void HiddenDraft::RemoveHidden() {
    if (!removal_) return;
    RemoveIfOurs(hidden_.c_str());
    removal_.reset();
}

int HiddenDraft::LinkAs(const char* fileName) {
    if (::linkat(Folder(), hidden_.c_str(), Folder(), fileName, 0) == 0) return 0;
    const int code = errno;
    // File systems without hard links (FAT, some network and FUSE ones) may still move a file
    // to a name without replacing what is there.
    if (code != EPERM && code != EOPNOTSUPP && code != ENOSYS && code != EMLINK) return code;
    if (::renameat2(Folder(), hidden_.c_str(), Folder(), fileName, RENAME_NOREPLACE) == 0) return 0;
    // EINVAL: it cannot do that either; the link's own reason is the one to give.
    return errno == EINVAL ? code : errno;
}

std::u16string HiddenDraft::Keep() {
    // Whatever close says, the descriptor is gone: retrying could close another file's. Some
    // network file systems report a failed write only here, so it comes before any shot's name.
    if (::close(file_.release()) != 0) ThrowWriteError(errno);
    // Linked by name: a file another program put there meanwhile is not the shot.
    if (!LeadsTo(Folder(), hidden_.c_str(), Made())) ThrowWriteError(ENOENT);
    LinkUnderFreeName();
    RemoveHidden();
    return WideName();
}

}  // namespace posix
