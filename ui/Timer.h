#pragma once
// A timer whose ticks arrive through its form's message loop.
//
// Each system supplies Start and Stop: its own ticks at the interval, each delivered through the
// owner's Form::DeliverTick, and their end. Which timers a form holds, and whether one is enabled,
// is decided here.
// On Linux they are written once in ui/linux/, each passed on to the backend of the session's
// window system (ui/linux/Backend.h).
#include <functional>

namespace ui {

class Form;

class Timer {
public:
    Timer(Form& owner, unsigned intervalMs);
    ~Timer();
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    bool Enabled() const noexcept { return enabled_; }
    void SetEnabled(bool enabled);
    unsigned Interval() const noexcept { return interval_; }

    std::function<void()> OnTimer;

    // Called by the form for each tick of this timer.
    void Tick();

private:
    // Throws when the system cannot start the ticks.
    void Start();
    void Stop() noexcept;

    Form& owner_;
    unsigned interval_;
    bool enabled_ = false;
};

}  // namespace ui
