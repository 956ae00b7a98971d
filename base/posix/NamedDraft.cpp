#include "base/posix/NamedDraft.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace posix {

NamedDraft::NamedDraft(const base::NewFile::Names& names, int count) : Draft(names, count) {
    for (;;) {
        // A signal between the create and the handler would leave the file behind.
        const SignalsHeld held;
        // O_EXCL: a screenshot already there is never overwritten. 0666 leaves the rest to the
        // umask.
        file_.reset(::open(Name().c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
        if (file_) {
            removal_.emplace(Name());
            return;
        }
        const int code = errno;
        if (code != EEXIST || IsLastName()) ThrowCreateError(code);
        Choose(Number() + 1);
    }
}

NamedDraft::~NamedDraft() {
    if (!file_) return;
    // Not kept: a write failed, and nothing half-written may stay behind.
    const SignalsHeld held;
    file_.reset();
    ::unlink(Name().c_str());
    removal_.reset();
}

std::u16string NamedDraft::Keep() {
    // Every byte is written: a program ending from here on leaves the file whole.
    removal_.reset();
    // Whatever close says, the descriptor is gone: retrying could close another file's.
    if (::close(file_.release()) != 0) {
        const int code = errno;
        ::unlink(Name().c_str());
        ThrowWriteError(code);
    }
    return WideName();
}

}  // namespace posix
