#pragma once

namespace base {

// Local date and time of one moment.
struct ClockReading {
    int year;
    int month;  // 1-12
    int day;
    int hour;  // 0-23
    int minute;
    int second;
    int millisecond;
};

// The local date and time, now.
ClockReading Now();

}  // namespace base
