// What a timer is on every system: its place among its form's timers, whether it is enabled, what
// a tick does. How ticks arrive is each system's own.
#include "ui/Timer.h"

#include "ui/Form.h"

namespace ui {

Timer::Timer(Form& owner, unsigned intervalMs) : owner_(owner), interval_(intervalMs) {
    owner_.Add(*this);
}

Timer::~Timer() {
    if (enabled_) Stop();
    owner_.Remove(*this);
}

void Timer::SetEnabled(bool enabled) {
    if (enabled == enabled_) return;
    if (enabled) {
        Start();
    } else {
        Stop();
    }
    enabled_ = enabled;
}

void Timer::Tick() {
    if (enabled_ && OnTimer) OnTimer();
}

}  // namespace ui
