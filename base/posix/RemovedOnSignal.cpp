#include "base/posix/RemovedOnSignal.h"

#include <unistd.h>

#include <climits>
#include <cstring>

namespace posix {

namespace {

constexpr std::array<int, 3> kSignals{SIGINT, SIGTERM, SIGHUP};

// Read by the handler: nothing in it may allocate, lock or run a destructor.
char gPath[PATH_MAX];

sigset_t HeldSignals() {
    sigset_t set;
    ::sigemptyset(&set);
    for (const int signal : kSignals) ::sigaddset(&set, signal);
    return set;
}

extern "C" void RemoveAndEnd(int signal) {
    ::unlink(gPath);
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    ::sigaction(signal, &byDefault, nullptr);
    // Blocked while this runs: it ends the program as soon as the handler returns.
    ::raise(signal);
}

}  // namespace

SignalsHeld::SignalsHeld() {
    const sigset_t held = HeldSignals();
    ::pthread_sigmask(SIG_BLOCK, &held, &previous_);
}

SignalsHeld::~SignalsHeld() { ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }

RemovedOnSignal::RemovedOnSignal(const std::string& path) {
    // A path that open took fits; a longer one would name another file.
    if (path.size() >= sizeof gPath) return;
    const SignalsHeld held;
    std::memcpy(gPath, path.c_str(), path.size() + 1);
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
    gPath[0] = '\0';
}

}  // namespace posix
