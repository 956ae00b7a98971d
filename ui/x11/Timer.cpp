#include "ui/Timer.h"

#include <algorithm>

#include "ui/Application.h"
#include "ui/Form.h"
#include "ui/x11/Native.h"

namespace ui {

// The form learns of a timer only when it is enabled: Schedule keeps the enabled ones.
Timer::Timer(Form& owner, unsigned intervalMs) : owner_(owner), interval_(intervalMs) {}

Timer::~Timer() { owner_.Remove(*this); }

void Timer::SetEnabled(bool enabled) {
    if (enabled == enabled_) return;
    // The form's loop source keeps the due times: an enabled timer wakes the loop, no other does.
    owner_.GetNative().Schedule(*this, enabled);
    enabled_ = enabled;
}

// Each form is one source of the loop for all its timers: its deadline is the earliest due tick.
void Form::Native::Schedule(Timer& timer, bool enabled) {
    std::erase_if(timers, [&](const Scheduled& s) { return s.timer == &timer; });
    if (enabled) {
        timers.push_back(
            {&timer, posix::Clock::now() + std::chrono::milliseconds(timer.Interval())});
    }
}

std::optional<posix::Clock::time_point> Form::Native::Deadline() const {
    std::optional<posix::Clock::time_point> earliest;
    for (const Scheduled& s : timers) {
        if (!earliest || s.due < *earliest) earliest = s.due;
    }
    return earliest;
}

void Form::Native::Dispatch() {
    const auto now = posix::Clock::now();
    std::vector<Timer*> due;
    for (Scheduled& s : timers) {
        if (s.due > now) continue;
        // Ticks do not pile up behind a busy loop: the next one is an interval from now.
        s.due = now + std::chrono::milliseconds(s.timer->Interval());
        due.push_back(s.timer);
    }
    for (Timer* timer : due) {
        const bool still = std::any_of(timers.begin(), timers.end(),
                                       [timer](const Scheduled& s) { return s.timer == timer; });
        if (still) App().Dispatch([timer] { timer->Tick(); });
    }
}

}  // namespace ui
