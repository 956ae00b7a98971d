/*
 * Reads the local wall clock, not UTC, as date and time to the millisecond.
 */
#include "ui/Clock.h"

#include "ui/win32/Win32.h"

namespace ui {

capture::ClockReading Now() {
    SYSTEMTIME now{};
    ::GetLocalTime(&now);
    return {now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond,
            now.wMilliseconds};
}

}  // namespace ui
