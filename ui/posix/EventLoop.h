#pragma once
// The program's one event loop: the display's connection, the timers and any other file it
// waits on, in one poll(2). Nothing wakes it while nothing happens.
//
// Whatever it waits on is a Source, added while it wants waking: a window system's connection
// (X11's is added as it opens), the session bus, a timer, a form's deadlines. A source supplies
// its file, or its deadline, or both, and Dispatch; a source whose library reads its file itself
// and keeps what it read (Xlib does) also supplies Pending, DispatchPending and Flush.
#include <chrono>
#include <functional>
#include <optional>

namespace posix {

using Clock = std::chrono::steady_clock;

// Something the loop waits on: a file, a deadline, or both.
class Source {
public:
    // The file to wait on, -1 for none, and the poll(2) events wanted on it.
    virtual int Fd() const { return -1; }
    virtual short Events() const { return 0; }
    // When Dispatch is due even if the file stays quiet; none: only the file wakes it.
    virtual std::optional<Clock::time_point> Deadline() const { return std::nullopt; }
    // The file is ready or the deadline passed. What it throws is reported as any handler's.
    virtual void Dispatch() = 0;

    // Input a library has read from the file already never wakes poll. Pending tells whether
    // the library holds some (it may read the file for it, never waiting); before each wait the
    // loop hands it out by DispatchPending, one piece a call, for as long as Pending holds and
    // the run is not done. Flush comes last before the wait: it sends what the library holds
    // to send, and tells whether input came in meanwhile, which the loop then takes first.
    virtual bool Pending() { return false; }
    virtual void DispatchPending() {}
    virtual bool Flush() { return false; }

protected:
    ~Source() = default;
};

void AddSource(Source& source);
void RemoveSource(const Source& source) noexcept;

// Handles events until done() holds. Nested runs (a modal box) share the same sources.
void RunUntil(const std::function<bool()>& done);

}  // namespace posix
