#include "ui/posix/EventLoop.h"

#include <poll.h>
#include <time.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "ui/Application.h"

namespace posix {

namespace {

// Never destroyed: sources (timers, the bus) may still go during the program's exit.
std::vector<Source*>& Sources() {
    static auto* const sources = new std::vector<Source*>;
    return *sources;
}

bool Registered(const Source* source) {
    const auto& all = Sources();
    return std::find(all.begin(), all.end(), source) != all.end();
}

// How long to wait for the deadline, to the nanosecond: poll's whole milliseconds would make a
// timer late by half a millisecond on average. The kernel may also end a wait of t up to t/1000
// late (half a millisecond on a 500-ms timer), so a long wait is cut short by that much; it then
// ends just before the deadline, and the short wait that follows ends on it.
timespec WaitFor(Clock::time_point deadline) {
    auto left = deadline - Clock::now();
    if (left <= Clock::duration::zero()) return {};
    left -= left / 1000;
    const auto capped =
        std::min<Clock::duration>(left, std::chrono::hours(24 * 365));  // fits any time_t
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(capped);
    return {static_cast<time_t>(seconds.count()),
            static_cast<long>(std::chrono::nanoseconds(capped - seconds).count())};
}

}  // namespace

void AddSource(Source& source) {
    if (!Registered(&source)) Sources().push_back(&source);
}

void RemoveSource(const Source& source) noexcept { std::erase(Sources(), &source); }

namespace {

// Hands out the input the sources' libraries hold already, while the run is not done.
void DispatchHeld(const std::function<bool()>& done) {
    const std::vector<Source*> snapshot = Sources();
    for (Source* source : snapshot) {
        while (Registered(source) && source->Pending() && !done()) {
            ui::App().Dispatch([source] { source->DispatchPending(); });
        }
    }
}

}  // namespace

void RunUntil(const std::function<bool()>& done) {
    while (!done()) {
        DispatchHeld(done);
        if (done()) break;

        std::vector<Source*> snapshot = Sources();
        std::vector<pollfd> files;
        std::optional<Clock::time_point> earliest;
        for (const Source* source : snapshot) {
            if (source->Fd() >= 0) files.push_back({source->Fd(), source->Events(), 0});
            const auto deadline = source->Deadline();
            if (deadline && (!earliest || *deadline < *earliest)) earliest = deadline;
        }
        // Sending may bring input in too, which poll would never hear of: look once more.
        bool held = false;
        for (Source* source : snapshot) held = source->Flush() || held;
        if (held) continue;
        const std::optional<timespec> wait =
            earliest ? std::optional(WaitFor(*earliest)) : std::nullopt;
        if (::ppoll(files.data(), files.size(), wait ? &*wait : nullptr, nullptr) < 0 &&
            errno != EINTR) {
            break;
        }

        const auto now = Clock::now();
        for (Source* source : snapshot) {
            if (!Registered(source)) continue;  // gone while another was handled
            const int fd = source->Fd();
            const bool ready =
                fd >= 0 && std::any_of(files.begin(), files.end(), [fd](const pollfd& file) {
                    return file.fd == fd && file.revents;
                });
            const auto deadline = source->Deadline();
            if (ready || (deadline && *deadline <= now)) {
                ui::App().Dispatch([source] { source->Dispatch(); });
            }
        }
    }
}

}  // namespace posix
