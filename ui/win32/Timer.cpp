#include "ui/Timer.h"

#include "ui/Form.h"
#include "ui/win32/Native.h"

namespace ui {

namespace {
UINT_PTR IdOf(const Timer* timer) noexcept { return reinterpret_cast<UINT_PTR>(timer); }
}  // namespace

Timer::Timer(Form& owner, unsigned intervalMs) : owner_(owner), interval_(intervalMs) {
    owner_.Add(*this);
}

Timer::~Timer() {
    SetEnabled(false);
    owner_.Remove(*this);
}

void Timer::SetEnabled(bool enabled) {
    if (enabled == enabled_) return;
    const HWND window = WindowOf(owner_);
    if (enabled) {
        if (!::SetTimer(window, IdOf(this), interval_, nullptr)) {
            win32::ThrowLastError(base::Failure::TimerNotStarted);
        }
    } else if (window) {
        ::KillTimer(window, IdOf(this));
    }
    enabled_ = enabled;
}

}  // namespace ui
