#include "ui/Timer.h"

#include "ui/Form.h"
#include "ui/x11/Native.h"

namespace ui {

Timer::Timer(Form& owner, unsigned intervalMs) : owner_(owner), interval_(intervalMs) {
    owner_.Add(*this);
}

Timer::~Timer() { owner_.Remove(*this); }

void Timer::SetEnabled(bool enabled) {
    if (enabled == enabled_) return;
    // The form's loop source keeps the due times: an enabled timer wakes the loop, no other does.
    owner_.GetNative().Schedule(*this, enabled);
    enabled_ = enabled;
}

void Timer::Tick() {
    if (enabled_ && OnTimer) OnTimer();
}

}  // namespace ui
