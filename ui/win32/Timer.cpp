#include "ui/Timer.h"

#include "ui/Form.h"
#include "ui/win32/Native.h"

namespace ui {

namespace {
// The timer's own address is its id: WM_TIMER hands it back to the form.
UINT_PTR IdOf(const Timer* timer) noexcept { return reinterpret_cast<UINT_PTR>(timer); }
}  // namespace

void Timer::Start() {
    if (!::SetTimer(WindowOf(owner_), IdOf(this), interval_, nullptr)) {
        win32::ThrowLastError(base::Failure::TimerNotStarted);
    }
}

void Timer::Stop() noexcept {
    if (const HWND window = WindowOf(owner_)) ::KillTimer(window, IdOf(this));
}

}  // namespace ui
