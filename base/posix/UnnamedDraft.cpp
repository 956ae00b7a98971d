#include "base/posix/UnnamedDraft.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace posix {

namespace {

std::string FolderOf(const std::string& name) {
    const std::size_t slash = name.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : name.substr(0, slash);
}

std::string FileNameOf(const std::string& name) {
    const std::size_t slash = name.rfind('/');
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

#ifdef O_TMPFILE
// Returns 0 or the errno value.
int Link(int file, int folder, const std::string& name) {
    // Through /proc, which needs no privilege, unlike linking the descriptor itself.
    const std::string self = "/proc/self/fd/" + std::to_string(file);
    if (::linkat(AT_FDCWD, self.c_str(), folder, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return 0;
    const int code = errno;
    if (code != ENOENT || ::access("/proc/self/fd", F_OK) == 0) return code;
    return ::linkat(file, "", folder, name.c_str(), AT_EMPTY_PATH) == 0 ? 0 : errno;
}
#endif

}  // namespace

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
    folder_.reset(::open(FolderOf(Name()).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!folder_) ThrowCreateError(errno);
    // The name is chosen now, as an exclusive create would: write errors name it, and a name the
    // system refuses is reported before anything is written.
    for (;;) {
        const std::string fileName = FileNameOf(Name());
        struct stat status {};
        if (::fstatat(folder_.get(), fileName.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno == ENOENT) break;
            ThrowCreateError(errno);
        }
        if (IsLastName()) ThrowCreateError(EEXIST);
        Choose(Number() + 1);
    }
    // 0666 leaves the rest to the umask.
    file_.reset(::openat(folder_.get(), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666));
    if (file_) return;
    const int code = errno;
    // Kernels and file systems without unnamed files answer with one of these: the caller then
    // writes under the name at once.
    if (code == EOPNOTSUPP || code == EISDIR || code == EINVAL) return;
    ThrowCreateError(code);
#endif
}

std::u16string UnnamedDraft::Keep() {
#ifdef O_TMPFILE
    for (;;) {
        const int code = Link(file_.get(), folder_.get(), FileNameOf(Name()));
        if (code == 0) break;
        // Taken since the file was opened: on to the next name, as an exclusive create would.
        if (code != EEXIST || IsLastName()) ThrowCreateError(code);
        Choose(Number() + 1);
    }
    // Whatever close says, the descriptor is gone: retrying could close another file's.
    if (::close(file_.release()) != 0) {
        const int code = errno;
        ::unlinkat(folder_.get(), FileNameOf(Name()).c_str(), 0);
        ThrowWriteError(code);
    }
#endif
    return WideName();
}

}  // namespace posix
