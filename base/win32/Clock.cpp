/*
 * Reads the local time in one call, so all fields belong to one instant.
 */
#include "base/Clock.h"

#include <windows.h>

namespace base {

ClockReading Now() {
    SYSTEMTIME now{};
    ::GetLocalTime(&now);
    return {now.wYear,   now.wMonth,  now.wDay,         now.wHour,
            now.wMinute, now.wSecond, now.wMilliseconds};
}

}  // namespace base
