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

// Another program that takes as many random names before this one is not waited out.
constexpr int kHiddenNameTries = 100;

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
        if (code != EEXIST || tries == kHiddenNameTries) ThrowCreateError(code);
    }
}

HiddenDraft::~HiddenDraft() {
    // Not kept: a write failed, or no name was free; nothing half-written may stay behind.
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
    if (code != EPERM && code != EOPNOTSUPP && code != ENOSYS && code != EMLINK) return code;
    // No hard links here (FAT, exFAT, some network and FUSE file systems): the file is moved to
    // the name instead, replacing nothing.
    if (::renameat2(Folder(), hidden_.c_str(), Folder(), fileName, RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return errno;
    return MoveOverPlaceholder(fileName);
}

int HiddenDraft::MoveOverPlaceholder(const char* fileName) {
    // Nor a move that replaces nothing: the name is taken first by an empty file of the program's
    // own, created exclusively, which the move then replaces. Only SIGKILL in between can leave
    // that empty file.
    const SignalsHeld held;
    const int placeholder =
        ::openat(Folder(), fileName, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (placeholder < 0) return errno;
    struct stat made {};
    ::fstat(placeholder, &made);
    // Closed first: some network file systems move nothing over an open file.
    ::close(placeholder);
    if (::renameat(Folder(), hidden_.c_str(), Folder(), fileName) == 0) return 0;
    const int code = errno;
    RemoveIfSame(Folder(), fileName, made);
    return code;
}

std::u16string HiddenDraft::Keep() {
    // Linked by name: a file another program put there meanwhile is not the shot. Looked at while
    // the file is open, so that no file system can have forgotten its inode number yet.
    if (!LeadsTo(Folder(), hidden_.c_str(), Made())) ThrowWriteError(ENOENT);
    // Whatever close says, the descriptor is gone: retrying could close another file's. Some
    // network file systems report a failed write only here, so it comes before any shot's name.
    if (::close(file_.release()) != 0) ThrowWriteError(errno);
    LinkUnderFreeName();
    RemoveHidden();
    return WideName();
}

}  // namespace posix
