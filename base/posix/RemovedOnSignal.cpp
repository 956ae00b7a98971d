#include "base/posix/RemovedOnSignal.h"

#include <fcntl.h>
#include <unistd.h>

#include <climits>
#include <cstring>

namespace posix {

namespace {

constexpr std::array<int, 3> kSignals{SIGINT, SIGTERM, SIGHUP};

// Read by the handler: nothing in it may allocate, lock or run a destructor.
int gFolder = -1;
char gName[NAME_MAX + 1];
struct stat gFile {};

sigset_t HeldSignals() {
    sigset_t set;
    ::sigemptyset(&set);
    for (const int signal : kSignals) ::sigaddset(&set, signal);
    return set;
}

extern "C" void RemoveAndEnd(int signal) {
    RemoveIfSame(gFolder, gName, gFile);
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    ::sigaction(signal, &byDefault, nullptr);
    // Blocked while this runs: it ends the program as soon as the handler returns.
    ::raise(signal);
}

}  // namespace

bool LeadsTo(int folder, const char* name, const struct stat& file) {
    struct stat now {};
    if (::fstatat(folder, name, &now, AT_SYMLINK_NOFOLLOW) != 0) return false;
    // An inode 0 is no file's: the file's own was never read.
    return file.st_ino != 0 && now.st_dev == file.st_dev && now.st_ino == file.st_ino;
}

void RemoveIfSame(int folder, const char* name, const struct stat& file) {
    if (LeadsTo(folder, name, file)) ::unlinkat(folder, name, 0);
}

SignalsHeld::SignalsHeld() {
    const sigset_t held = HeldSignals();
    ::pthread_sigmask(SIG_BLOCK, &held, &previous_);
}

SignalsHeld::~SignalsHeld() { ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }

RemovedOnSignal::RemovedOnSignal(int folder, const std::string& name, const struct stat& file) {
    // A name that open took fits; a longer one would name another file.
    if (name.size() >= sizeof gName) return;
    const SignalsHeld held;
    gFolder = folder;
    std::memcpy(gName, name.c_str(), name.size() + 1);
    gFile = file;
    struct sigaction removing {};
    removing.sa_handler = RemoveAndEnd;
    removing.sa_mask = HeldSignals();
    for (std::size_t i = 0; i < kSignals.size(); ++i) {
        ::sigaction(kSignals[i], nullptr, &previous_[i]);
        const bool ignored =
            (previous_[i].sa_flags & SA_SIGINFO) == 0 && previous_[i].sa_handler == SIG_IGN;
        if (ignored) continue;
        installed_[i] = ::sigaction(kSignals[i], &removing, nullptr) == 0;
    }
}

RemovedOnSignal::~RemovedOnSignal() {
    const SignalsHeld held;
    for (std::size_t i = 0; i < kSignals.size(); ++i) {
        if (installed_[i]) ::sigaction(kSignals[i], &previous_[i], nullptr);
    }
    gFolder = -1;
    gName[0] = '\0';
}

}  // namespace posix
