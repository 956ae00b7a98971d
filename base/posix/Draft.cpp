#include "base/posix/Draft.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>

#include "base/Text.h"
#include "base/posix/HiddenDraft.h"
#include "base/posix/Posix.h"
#include "base/posix/RemovedOnSignal.h"
#include "base/posix/UnnamedDraft.h"

namespace posix {

namespace {

// Links are left as they are: the user reads the path as the program was given it.
std::u16string FullPathOf(const std::string& name) {
    if (!name.empty() && name.front() == '/') return base::FromUtf8(name);
    char buffer[PATH_MAX];
    if (!::getcwd(buffer, sizeof buffer)) return base::FromUtf8(name);
    std::string path = buffer;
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

}  // namespace

void CloseDescriptor(int descriptor) { ::close(descriptor); }

Draft::Draft(const base::NewFile::Names& names, int count) : names_(names), count_(count) {
    Choose(1);
    folder_.reset(::open(FolderOf(name_).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!folder_) ThrowCreateError(errno);
    for (;;) {
        struct stat status {};
        if (::fstatat(folder_.get(), fileName_.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno == ENOENT) return;
            ThrowCreateError(errno);
        }
        if (number_ >= count_) ThrowCreateError(EEXIST);
        Choose(number_ + 1);
    }
}

void Draft::Choose(int number) {
    number_ = number;
    wideName_ = names_(number);
    name_ = base::ToUtf8(wideName_);
    fileName_ = FileNameOf(name_);
    path_ = FullPathOf(name_);
}

void Draft::Opened(int descriptor) {
    file_.reset(descriptor);
    // Without it nothing is ever removed by name: nothing could tell the file from another.
    if (!file_ || ::fstat(file_.get(), &made_) != 0) made_ = {};
}

void Draft::LinkUnderFreeName() {
    for (;;) {
        const int code = LinkAs(fileName_.c_str());
        if (code == 0) return;
        // Taken since the name was chosen: on to the next, as an exclusive create would.
        if (code != EEXIST || number_ >= count_) ThrowCreateError(code);
        Choose(number_ + 1);
    }
}

void Draft::RemoveIfOurs(const char* fileName) const { RemoveIfSame(Folder(), fileName, made_); }

void Draft::ThrowCreateError(int code) const {
    const base::SystemReason reason{static_cast<std::uint32_t>(code), SystemMessage(code)};
    if (code == EEXIST) throw base::FileExists(base::Failure::FileNotCreated, {path_}, reason);
    throw base::Error(base::Failure::FileNotCreated, {path_}, reason);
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

std::unique_ptr<Draft> OpenDraft(const base::NewFile::Names& names, int count) {
    if (auto unnamed = UnnamedDraft::Open(names, count)) return unnamed;
    return std::make_unique<HiddenDraft>(names, count);
}

}  // namespace posix
