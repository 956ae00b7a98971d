#pragma once
// A file under its name while it is written, where the file system has no unnamed files: should
// SIGINT, SIGTERM or SIGHUP end the program meanwhile, the file goes first. SIGKILL cannot be
// caught: it leaves the file.
#include <signal.h>

#include <array>
#include <string>

namespace posix {

// Holds SIGINT, SIGTERM and SIGHUP back in this thread while it lives, so that a file and its
// removal are set up or taken down as one step; one that arrives meanwhile comes after.
class SignalsHeld {
public:
    SignalsHeld();
    ~SignalsHeld();
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

private:
    sigset_t previous_{};
};

// While it lives, SIGINT, SIGTERM and SIGHUP remove the file at the path, then end the program as
// their default action does; a signal the program ignores stays ignored. One at a time: the path
// lives in a plain global buffer that the handler reads.
class RemovedOnSignal {
public:
    explicit RemovedOnSignal(const std::string& path);
    // Puts back the handling the signals had before.
    ~RemovedOnSignal();
    RemovedOnSignal(const RemovedOnSignal&) = delete;
    RemovedOnSignal& operator=(const RemovedOnSignal&) = delete;

private:
    std::array<struct sigaction, 3> previous_{};
    std::array<bool, 3> installed_{};
};

}  // namespace posix
