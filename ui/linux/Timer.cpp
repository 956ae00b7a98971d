// A Linux form's timers, whatever its window system: the form's native is one source of the event
// loop for all of them.
#include "ui/Timer.h"

#include <algorithm>

#include "ui/Form.h"
#include "ui/linux/Backend.h"

namespace ui {

// The form's loop source keeps the due times: an enabled timer wakes the loop, no other does.
void Timer::Start() { owner_.GetNative().Schedule(*this); }

void Timer::Stop() noexcept { owner_.GetNative().Unschedule(*this); }

Form::Native::Native(Form& owner) : form(owner) { posix::AddSource(*this); }

Form::Native::~Native() { posix::RemoveSource(*this); }

// Each form is one source of the loop for all its timers: its deadline is the earliest due tick.
void Form::Native::Schedule(Timer& timer) {
    Unschedule(timer);
    timers_.push_back({&timer, posix::Clock::now() + std::chrono::milliseconds(timer.Interval())});
}

void Form::Native::Unschedule(const Timer& timer) noexcept {
    std::erase_if(timers_, [&](const Scheduled& s) { return s.timer == &timer; });
}

std::optional<posix::Clock::time_point> Form::Native::Deadline() const {
    std::optional<posix::Clock::time_point> earliest;
    for (const Scheduled& s : timers_) {
        if (!earliest || s.due < *earliest) earliest = s.due;
    }
    return earliest;
}

void Form::Native::Dispatch() {
    const auto now = posix::Clock::now();
    std::vector<const Timer*> due;
    for (Scheduled& s : timers_) {
        if (s.due > now) continue;
        // Ticks do not pile up behind a busy loop: the next one is an interval from now.
        s.due = now + std::chrono::milliseconds(s.timer->Interval());
        due.push_back(s.timer);
    }
    // One tick may stop or destroy a timer due after it: the form delivers only to those it holds,
    // and the timer ticks only while enabled.
    for (const Timer* timer : due) form.DeliverTick(timer);
}

}  // namespace ui
