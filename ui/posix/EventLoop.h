#pragma once
// The program's one event loop: the display's connection, the timers and any other file it
// waits on, in one poll(2). Nothing wakes it while nothing happens.
#include <chrono>
#include <functional>
#include <optional>

namespace posix {

using Clock = std::chrono::steady_clock;

// Something besides the display's connection the loop waits on: a file, a deadline, or both.
class Source {
public:
    // The file to wait on, -1 for none, and the poll(2) events wanted on it.
    virtual int Fd() const { return -1; }
    virtual short Events() const { return 0; }
    // When Dispatch is due even if the file stays quiet; none: only the file wakes it.
    virtual std::optional<Clock::time_point> Deadline() const { return std::nullopt; }
    // The file is ready or the deadline passed. What it throws is reported as any handler's.
    virtual void Dispatch() = 0;

protected:
    ~Source() = default;
};

void AddSource(Source& source);
void RemoveSource(const Source& source) noexcept;

// Handles events until done() holds. Nested runs (a modal box) share the same sources.
void RunUntil(const std::function<bool()>& done);

}  // namespace posix
