/*
 * Reads a file named by a path and then deletes it, following no symbolic link on the way. The
 * constructor opens the folder first, and later lookups use the bare name under that descriptor,
 * so renaming or relinking a parent folder does not redirect them. It also notes the opened file's
 * size, device and inode: Read checks against the size, Remove against the other two.
 * TakePortalFile runs the three steps in order, and a failure before the removal leaves the file
 * where it was. Refusals are thrown as base::Error.
 */
#include "ui/freedesktop/PortalFile.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string_view>

#include "base/Error.h"
#include "base/Text.h"
#include "base/posix/Posix.h"

namespace freedesktop {

namespace {

using base::Failure;

[[noreturn]] void Refuse(const std::string& path, Failure why) {
    throw base::Error(why, {base::FromUtf8(path)});
}

[[noreturn]] void FailToRead(const std::string& path, int code) {
    throw base::Error(Failure::PortalFileUnreadable, {base::FromUtf8(path)},
                      {static_cast<std::uint32_t>(code), posix::SystemMessage(code)});
}

[[noreturn]] void RefuseLink(const std::string& path) { Refuse(path, Failure::PortalFileLink); }

// Serves to choose the right error after an open has failed; when the name cannot be examined
// either, the answer is no.
bool IsLink(int folder, const char* name) noexcept {
    struct stat status {};
    return ::fstatat(folder, name, &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(status.st_mode);
}

// The folder, with no link anywhere on its path; -1 with errno otherwise.
int OpenFolderAtOnce(const std::string& folder) {
    // Zeroed because the kernel rejects the call when unused fields, such as the mode, hold
    // anything.
    open_how how{};
    how.flags = O_PATH | O_DIRECTORY | O_CLOEXEC;
    how.resolve = RESOLVE_NO_SYMLINKS;
    return static_cast<int>(::syscall(SYS_openat2, AT_FDCWD, folder.c_str(), &how, sizeof how));
}

// O_NOFOLLOW guards only the last component of a name, so each folder is opened alone, relative to
// the one before: "/tmp/a" opens "/", then "tmp", then "a".
OwnedFd OpenFolderStepwise(const std::string& path, const std::string& folder) {
    OwnedFd at(::open(folder.starts_with('/') ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!at) FailToRead(path, errno);
    std::string_view rest = folder;
    while (!rest.empty()) {
        const std::size_t slash = rest.find('/');
        const std::string name(rest.substr(0, slash));
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
        // Leading and doubled slashes yield empty names: "/tmp" splits into "" and "tmp".
        if (name.empty()) continue;
        OwnedFd next(
            ::openat(at.get(), name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!next) {
            // Saved first, because IsLink makes a system call that may overwrite errno. The code
            // alone would not tell: with O_DIRECTORY a link can be reported as not being a folder.
            const int code = errno;
            if (IsLink(at.get(), name.c_str())) RefuseLink(path);
            FailToRead(path, code);
        }
        at = std::move(next);
    }
    return at;
}

OwnedFd OpenFolder(const std::string& path, const std::string& folder, PathWalk walk) {
    if (walk == PathWalk::Kernel) {
        OwnedFd at(OpenFolderAtOnce(folder));
        if (at) return at;
        const int code = errno;
        // Under RESOLVE_NO_SYMLINKS this is how the kernel reports a link on the path. It must not
        // lead to the stepwise walk, which is for a call that is unavailable.
        if (code == ELOOP) RefuseLink(path);
        // Kernels before 5.6 lack it; seccomp filters older than it may say EPERM instead.
        if (code != ENOSYS && code != EPERM) FailToRead(path, code);
    }
    return OpenFolderStepwise(path, folder);
}

}  // namespace

void CloseFd(int fd) noexcept { ::close(fd); }

PortalFile::PortalFile(std::string path, std::uint64_t most, PathWalk walk)
    : path_(std::move(path)) {
    const std::size_t slash = path_.rfind('/');
    // "a.png" gives the folder ".", and "/a.png" gives "/", where cutting at the slash would leave
    // an empty name.
    const std::string folder = slash == std::string::npos ? "."
                               : slash == 0               ? "/"
                                                          : path_.substr(0, slash);
    name_ = slash == std::string::npos ? path_ : path_.substr(slash + 1);
    folder_ = OpenFolder(path_, folder, walk);

    // Looked at before it is opened: opening a device may already do something.
    struct stat seen {};
    if (::fstatat(folder_.get(), name_.c_str(), &seen, AT_SYMLINK_NOFOLLOW) != 0) {
        FailToRead(path_, errno);
    }
    if (S_ISLNK(seen.st_mode)) RefuseLink(path_);
    if (!S_ISREG(seen.st_mode)) Refuse(path_, Failure::PortalFileNotRegular);

    // Non-blocking, should it have become a FIFO since.
    file_.reset(::openat(folder_.get(), name_.c_str(),
                         O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!file_) {
        const int code = errno;
        if (code == ELOOP) RefuseLink(path_);
        FailToRead(path_, code);
    }
    // The name may have come to mean another file since fstatat, so the checks are made again on
    // the descriptor, which is what Read will use.
    struct stat opened {};
    if (::fstat(file_.get(), &opened) != 0) FailToRead(path_, errno);
    if (!S_ISREG(opened.st_mode)) Refuse(path_, Failure::PortalFileNotRegular);
    if (opened.st_uid != ::geteuid()) Refuse(path_, Failure::PortalFileForeign);
    // The sign is tested before the cast, which would turn a negative size into a huge one. A file
    // of exactly `most` bytes passes, and the limit also bounds the buffer Read allocates.
    if (opened.st_size < 0 || static_cast<std::uint64_t>(opened.st_size) > most) {
        Refuse(path_, Failure::PortalFileTooLarge);
    }
    size_ = static_cast<std::uint64_t>(opened.st_size);
    // Device and inode together identify the file whatever its name, which lets Remove recognise
    // it.
    device_ = opened.st_dev;
    inode_ = opened.st_ino;
}

std::vector<std::byte> PortalFile::Read() const {
    // One byte more than it said it held: a file still growing shows it.
    std::vector<std::byte> bytes(static_cast<std::size_t>(size_) + 1);
    std::size_t got = 0;
    // A single read may return less than was asked for, so it repeats until the end of the file or
    // a full buffer. With a noted size of 100 the buffer is 101: a file grown since gives 101, one
    // cut to 90 gives 90, and both are refused below. Reading moves the descriptor's offset, so a
    // second Read of a non-empty file gets nothing and throws.
    while (got < bytes.size()) {
        const ssize_t part = ::read(file_.get(), bytes.data() + got, bytes.size() - got);
        if (part < 0 && errno == EINTR) continue;
        if (part < 0) FailToRead(path_, errno);
        if (part == 0) break;
        got += static_cast<std::size_t>(part);
    }
    if (got != size_) Refuse(path_, Failure::PortalFileChanged);
    bytes.resize(got);
    return bytes;
}

void PortalFile::Remove() const {
    struct stat now {};
    // A name that is already gone leaves nothing to delete, so this is not an error.
    if (::fstatat(folder_.get(), name_.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0) return;
    // The same name with another identity is someone else's file: it is left alone and reported.
    if (now.st_dev != device_ || now.st_ino != inode_) {
        Refuse(path_, Failure::PortalFileReplaced);
    }
    ::unlinkat(folder_.get(), name_.c_str(), 0);
}

std::vector<std::byte> TakePortalFile(const std::string& path, std::uint64_t most, PathWalk walk) {
    // The bytes are handed back only after Remove, so a file replaced meanwhile makes the whole
    // call throw even though reading succeeded.
    const PortalFile file(path, most, walk);
    std::vector<std::byte> bytes = file.Read();
    file.Remove();
    return bytes;
}

}  // namespace freedesktop
