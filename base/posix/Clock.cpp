/*
 * Reads the wall clock once, so the milliseconds belong to the same second as the other fields.
 */
#include "base/Clock.h"

#include <time.h>

namespace base {

ClockReading Now() {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    ::localtime_r(&now.tv_sec, &local);
    // tm counts years from 1900 and months from 0.
    return {local.tm_year + 1900,
            local.tm_mon + 1,
            local.tm_mday,
            local.tm_hour,
            local.tm_min,
            local.tm_sec,
            static_cast<int>(now.tv_nsec / 1'000'000)};
}

}  // namespace base
