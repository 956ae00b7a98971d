#include "ui/posix/EventLoop.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "ui/Application.h"
#include "ui/x11/X11.h"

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

// Milliseconds until the deadline, rounded up so the wait never ends early; -1: none.
int WaitMs(std::optional<Clock::time_point> deadline) {
    if (!deadline) return -1;
    const auto left = *deadline - Clock::now();
    if (left <= Clock::duration::zero()) return 0;
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
    return static_cast<int>(std::min<long long>(ms, 1 << 30));
}

}  // namespace

void AddSource(Source& source) {
    if (!Registered(&source)) Sources().push_back(&source);
}

void RemoveSource(const Source& source) noexcept { std::erase(Sources(), &source); }

void RunUntil(const std::function<bool()>& done) {
    Display* display = x11::X().display;
    while (!done()) {
        // Events Xlib has read already never wake poll: take them first.
        while (XPending(display) > 0 && !done()) {
            XEvent event;
            XNextEvent(display, &event);
            if (XFilterEvent(&event, 0)) continue;  // the input method's own
            ui::App().Dispatch([&] { x11::Deliver(event); });
        }
        if (done()) break;

        std::vector<Source*> snapshot = Sources();
        std::vector<pollfd> files{{ConnectionNumber(display), POLLIN, 0}};
        std::optional<Clock::time_point> earliest;
        for (const Source* source : snapshot) {
            if (source->Fd() >= 0) files.push_back({source->Fd(), source->Events(), 0});
            const auto deadline = source->Deadline();
            if (deadline && (!earliest || *deadline < *earliest)) earliest = deadline;
        }
        // Xlib may hold events it has read from the socket already (while sending, or behind a
        // request it has not heard back on), and poll never hears of those: look once more.
        XFlush(display);
        if (XEventsQueued(display, QueuedAfterReading) > 0) continue;
        if (::poll(files.data(), files.size(), WaitMs(earliest)) < 0 && errno != EINTR) break;

        const auto now = Clock::now();
        for (Source* source : snapshot) {
            if (!Registered(source)) continue;  // gone while another was handled
            const int fd = source->Fd();
            const bool ready =
                fd >= 0 && std::any_of(files.begin() + 1, files.end(), [fd](const pollfd& file) {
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
