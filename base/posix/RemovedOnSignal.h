#pragma once
// A file under a name of the program's own while it is written, where the file system has no
// unnamed files: should SIGINT, SIGTERM or SIGHUP end the program meanwhile, that name goes first,
// as long as it still leads to the file the program made. SIGKILL cannot be caught: it leaves the
// file under that name, never under a shot's.
#include <signal.h>
#include <sys/stat.h>

#include <array>
#include <string>

namespace posix {

// Whether the name in the folder leads to the file given, by its device and inode. Safe in a
// signal handler, as is the next.
bool LeadsTo(int folder, const char* name, const struct stat& file);
// Removes the name from the folder only while it leads to the file given: another program's file
// put in its place stays.
void RemoveIfSame(int folder, const char* name, const struct stat& file);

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

// While it lives, SIGINT, SIGTERM and SIGHUP remove the name from the folder as RemoveIfSame
// does, then end the program as their default action does; a signal the program ignores stays
// ignored. One at a time: what the handler reads lives in plain globals. The folder's descriptor
// must stay open meanwhile.
class RemovedOnSignal {
public:
    RemovedOnSignal(int folder, const std::string& name, const struct stat& file);
    // Puts back the handling the signals had before.
    ~RemovedOnSignal();
    RemovedOnSignal(const RemovedOnSignal&) = delete;
    RemovedOnSignal& operator=(const RemovedOnSignal&) = delete;

private:
    std::array<struct sigaction, 3> previous_{};
    std::array<bool, 3> installed_{};
};

}  // namespace posix
