#include "base/posix/UnnamedDraft.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#ifdef O_TMPFILE
#include <linux/magic.h>
#include <sys/vfs.h>
#endif

namespace posix {

std::unique_ptr<UnnamedDraft> UnnamedDraft::Open(const base::NewFile::Names& names, int count) {
#ifdef O_TMPFILE
    // The constructor is private: make_unique cannot reach it.
    std::unique_ptr<UnnamedDraft> draft(new UnnamedDraft(names, count));
    if (draft->file_) return draft;
#else
    (void)names;
    (void)count;
#endif
    return nullptr;
}

UnnamedDraft::UnnamedDraft(const base::NewFile::Names& names, int count) : Draft(names, count) {
#ifdef O_TMPFILE
    // Older kernels link a descriptor itself only for a process that may search every folder;
    // otherwise only /proc's view of it is linked, and a /proc that is not the kernel's own (a
    // file system mounted there by someone else) would name another file. Without it the file
    // is written under a hidden name instead.
    descriptors_.reset(::open("/proc/self/fd", O_PATH | O_DIRECTORY | O_CLOEXEC));
    struct statfs system {};
    if (!descriptors_ || ::fstatfs(descriptors_.get(), &system) != 0 ||
        system.f_type != PROC_SUPER_MAGIC)
        return;
    // 0666 leaves the rest to the umask.
    Opened(::openat(Folder(), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666));
    if (file_) return;
    const int code = errno;
    // Kernels and file systems without unnamed files answer with one of these: the caller then
    // writes under a hidden name.
    if (code == EOPNOTSUPP || code == EISDIR || code == EINVAL) return;
    ThrowCreateError(code);
#endif
}

int UnnamedDraft::LinkAs(const char* fileName) {
#ifdef O_TMPFILE
    if (::linkat(file_.get(), "", Folder(), fileName, AT_EMPTY_PATH) == 0) return 0;
    // ENOENT: the kernel does not link the descriptor itself for this process.
    if (errno != ENOENT) return errno;
    const std::string self = std::to_string(file_.get());
    if (::linkat(descriptors_.get(), self.c_str(), Folder(), fileName, AT_SYMLINK_FOLLOW) == 0)
        return 0;
    return errno;
#else
    (void)fileName;
    return EOPNOTSUPP;
#endif
}

std::u16string UnnamedDraft::Keep() {
    LinkUnderFreeName();
    // Whatever close says, the descriptor is gone: retrying could close another file's.
    if (::close(file_.release()) != 0) {
        const int code = errno;
        RemoveIfOurs(FileName().c_str());
        ThrowWriteError(code);
    }
    return WideName();
}

}  // namespace posix
