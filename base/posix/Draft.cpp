#include "base/posix/Draft.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>

#include "base/FreeName.h"
#include "base/Text.h"
#include "base/posix/HiddenName.h"
#include "base/posix/Posix.h"

namespace posix {

namespace {

// Links are left as they are: the user reads the path as the program was given it.
std::u16string FullPathOf(const std::string& name) {
    if (!name.empty() && name.front() == '/') return base::FromUtf8(name);
    char buffer[PATH_MAX];
    // Without a current folder the message shows the relative name.
    if (!::getcwd(buffer, sizeof buffer)) return base::FromUtf8(name);
    std::string path = buffer;
    // In the root folder the path already ends with a slash.
    if (path.back() != '/') path += '/';
    return base::FromUtf8(path + name);
}

std::string FolderOf(const std::string& name) {
    const std::size_t slash = name.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : name.substr(0, slash);
}

std::string FileNameOf(const std::string& name) {
    const std::size_t slash = name.rfind('/');
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

base::NameTried TriedBy(int code) {
    if (code == 0) return base::NameTried::Done;
    return code == EEXIST ? base::NameTried::Taken : base::NameTried::Failed;
}

}  // namespace

void CloseDescriptor(int descriptor) { ::close(descriptor); }

Draft::Draft(const base::NewFile::Names& names, int count, Way way) : names_(names), count_(count) {
    Choose(1);
    folder_.reset(::open(FolderOf(name_).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!folder_) ThrowCreateError(errno);
    TakeFreeName(1, [this] {
        struct stat status {};
        if (::fstatat(folder_.get(), fileName_.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0)
            return EEXIST;
        return errno == ENOENT ? 0 : errno;
    });
    if (way == Way::Hidden || !OpenUnnamed()) OpenHidden();
}

Draft::~Draft() {
    // Not kept: a write failed, or no name was free; nothing half-written may stay behind.
    RemoveHidden();
}

void Draft::Choose(int number) {
    number_ = number;
    wideName_ = names_(number);
    name_ = base::ToUtf8(wideName_);
    fileName_ = FileNameOf(name_);
    path_ = FullPathOf(name_);
}

void Draft::TakeFreeName(int first, const std::function<int()>& attempt) {
    int code = 0;
    const base::NameTried how = base::TryNames(first, count_, [&](int n) {
        Choose(n);
        code = attempt();
        return TriedBy(code);
    });
    if (how != base::NameTried::Done) ThrowCreateError(code);
}

void Draft::Opened(int descriptor) {
    file_.reset(descriptor);
    // Without it nothing is ever removed by name: nothing could tell the file from another.
    if (!file_ || ::fstat(file_.get(), &made_) != 0) made_ = {};
}

bool Draft::OpenUnnamed() {
    // Older kernels link a descriptor itself only for a process that may search every folder;
    // otherwise only /proc's view of it is linked, and a /proc that is not the kernel's own (a
    // file system mounted there by someone else) would name another file. Without it the file
    // is written under a hidden name instead.
    descriptors_.reset(::open("/proc/self/fd", O_PATH | O_DIRECTORY | O_CLOEXEC));
    struct statfs system {};
    if (!descriptors_ || ::fstatfs(descriptors_.get(), &system) != 0 ||
        system.f_type != PROC_SUPER_MAGIC)
        return false;
    // 0666 leaves the rest to the umask.
    Opened(::openat(folder_.get(), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666));
    if (file_) return true;
    const int code = errno;
    // Kernels and file systems without unnamed files answer with one of these.
    if (code == EOPNOTSUPP || code == EISDIR || code == EINVAL) return false;
    ThrowCreateError(code);
}

void Draft::OpenHidden() {
    descriptors_.reset();
    int code = 0;
    base::TryNames(0, kHiddenNameTries, [&](int) {
        hidden_ = NewHiddenName();
        // A signal between the create and the handler would leave the file behind.
        const SignalsHeld held;
        // O_EXCL: nothing already there is ever written into. 0666 leaves the rest to the umask.
        Opened(::openat(folder_.get(), hidden_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                        0666));
        if (file_) removal_.emplace(folder_.get(), hidden_, made_);
        code = file_ ? 0 : errno;
        return TriedBy(code);
    });
    if (!file_) ThrowCreateError(code);
}

int Draft::LinkAs(const char* fileName) {
    if (!hidden_.empty()) return LinkHidden(folder_.get(), hidden_.c_str(), fileName);
    if (::linkat(file_.get(), "", folder_.get(), fileName, AT_EMPTY_PATH) == 0) return 0;
    // ENOENT: the kernel does not link the descriptor itself for this process.
    if (errno != ENOENT) return errno;
    const std::string self = std::to_string(file_.get());
    if (::linkat(descriptors_.get(), self.c_str(), folder_.get(), fileName, AT_SYMLINK_FOLLOW) == 0)
        return 0;
    return errno;
}

void Draft::RemoveHidden() {
    if (!removal_) return;
    RemoveIfSame(folder_.get(), hidden_.c_str(), made_);
    removal_.reset();
}

void Draft::LinkUnderFreeName() {
    // Taken since the name was chosen: on to the next, as an exclusive create would.
    TakeFreeName(number_, [this] { return LinkAs(fileName_.c_str()); });
}

// Whatever close says, the descriptor is gone: retrying could close another file's.
std::u16string Draft::Keep() {
    if (hidden_.empty()) {
        LinkUnderFreeName();
        if (::close(file_.release()) != 0) {
            const int code = errno;
            RemoveIfSame(folder_.get(), fileName_.c_str(), made_);
            ThrowWriteError(code);
        }
        return wideName_;
    }
    // Linked by name: a file another program put there meanwhile is not the shot. Looked at while
    // the file is open, so that no file system can have forgotten its inode number yet.
    if (!LeadsTo(folder_.get(), hidden_.c_str(), made_)) ThrowWriteError(ENOENT);
    // Some network file systems report a failed write only at close, so it comes before any
    // shot's name.
    if (::close(file_.release()) != 0) ThrowWriteError(errno);
    LinkUnderFreeName();
    RemoveHidden();
    return wideName_;
}

void Draft::ThrowCreateError(int code) const {
    base::ThrowNotCreated(TriedBy(code), path_,
                          {static_cast<std::uint32_t>(code), SystemMessage(code)});
}

void Draft::ThrowWriteError(int code) const {
    throw base::Error(base::Failure::FileNotWritten, {path_},
                      {static_cast<std::uint32_t>(code), SystemMessage(code)});
}

std::size_t Draft::WriteSome(std::span<const std::byte> bytes) {
    const std::size_t asked = std::min<std::size_t>(bytes.size(), 1u << 30);
    ssize_t written = 0;
    do {
        written = ::write(file_.get(), bytes.data(), asked);
    } while (written < 0 && errno == EINTR);
    if (written < 0) ThrowWriteError(errno);
    return static_cast<std::size_t>(written);
}

void Draft::ThrowDiskFull() const { ThrowWriteError(ENOSPC); }

}  // namespace posix

namespace base {

struct NewFile::Native : posix::Draft {
    using Draft::Draft;
};

NewFile::NewFile(const Names& names, int count) : native_(std::make_unique<Native>(names, count)) {}

NewFile::~NewFile() = default;

std::size_t NewFile::WriteSome(std::span<const std::byte> bytes) {
    return native_->WriteSome(bytes);
}

void NewFile::ThrowDiskFull() const { native_->Draft::ThrowDiskFull(); }

std::u16string NewFile::Keep() { return native_->Keep(); }

}  // namespace base
