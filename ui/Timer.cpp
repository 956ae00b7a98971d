// What a timer does on every system with a tick its form passes on; how ticks arrive is each
// system's own.
#include "ui/Timer.h"

namespace ui {

void Timer::Tick() {
    if (enabled_ && OnTimer) OnTimer();
}

}  // namespace ui
