#pragma once
// A timer whose ticks arrive through its form's message loop.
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
    Form& owner_;
    unsigned interval_;
    bool enabled_ = false;
};

}  // namespace ui
