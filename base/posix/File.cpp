#include "base/File.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>

#include "base/Owned.h"
#include "base/Text.h"
#include "base/posix/Posix.h"

namespace base {

namespace {

void CloseFile(int file) { ::close(file); }

}  // namespace

struct NewFile::Native {
    Owned<int, CloseFile, -1> file;
    std::string name;  // UTF-8, as the system takes it
};

namespace {

// Absolute, as the user should read it in a message; links are left as they are.
std::u16string FullPathOf(const std::string& name) {
    if (!name.empty() && name.front() == '/') return FromUtf8(name);
    char buffer[PATH_MAX];
    if (!::getcwd(buffer, sizeof buffer)) return FromUtf8(name);
    std::string path = buffer;
    if (path.back() != '/') path += '/';
    return FromUtf8(path + name);
}

[[noreturn]] void ThrowWriteError(const std::u16string& path, int code) {
    throw Error(u"Не удалось записать файл «" + path + u"». " + posix::SystemMessage(code));
}

}  // namespace

NewFile::NewFile(std::u16string_view name) : native_(std::make_unique<Native>()) {
    native_->name = ToUtf8(name);
    path_ = FullPathOf(native_->name);
    // O_EXCL: a screenshot already there is never overwritten. 0666 leaves the rest to the umask.
    native_->file.reset(
        ::open(native_->name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (!native_->file) {
        const int code = errno;
        const std::u16string message =
            u"Не удалось создать файл «" + path_ + u"». " + posix::SystemMessage(code);
        if (code == EEXIST) throw FileExists(message);
        throw Error(message);
    }
}

NewFile::~NewFile() {
    if (!native_->file) return;
    // Not kept: a write failed, and nothing half-written may stay behind.
    native_->file.reset();
    ::unlink(native_->name.c_str());
}

std::size_t NewFile::WriteSome(std::span<const std::byte> bytes) {
    const std::size_t asked = std::min<std::size_t>(bytes.size(), 1u << 30);
    ssize_t written = 0;
    do {
        written = ::write(native_->file.get(), bytes.data(), asked);
    } while (written < 0 && errno == EINTR);
    if (written < 0) ThrowWriteError(path_, errno);
    // Stored nothing without a reason given: the disk is full.
    if (written == 0 && asked != 0) ThrowWriteError(path_, ENOSPC);
    return static_cast<std::size_t>(written);
}

void NewFile::Keep() {
    // Whatever close says, the descriptor is gone: retrying could close another file's.
    if (::close(native_->file.release()) != 0) {
        const int code = errno;
        ::unlink(native_->name.c_str());
        ThrowWriteError(path_, code);
    }
}

}  // namespace base
