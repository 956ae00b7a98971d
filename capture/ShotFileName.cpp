#include "capture/ShotFileName.h"

#include <cstddef>
#include <string_view>

namespace capture {

namespace {

// Decimal digits of a value, zero-padded to at least `width` digits.
std::u16string Digits(int value, std::size_t width) {
    const long long wide = value;
    unsigned long long magnitude = static_cast<unsigned long long>(wide < 0 ? -wide : wide);
    std::u16string digits;
    do {
        digits.insert(digits.begin(), static_cast<char16_t>(u'0' + magnitude % 10));
        magnitude /= 10;
    } while (magnitude != 0);
    if (digits.size() < width) {
        digits.insert(0, width - digits.size(), u'0');
    }
    return value < 0 ? u"-" + digits : digits;
}

// A name from a locale table; a reading outside the calendar (which the system clock never gives)
// yields no name rather than a failure.
template <std::size_t N>
std::u16string NameAt(const std::array<std::u16string, N>& names, long long index) {
    return index >= 0 && index < static_cast<long long>(N) ? names[static_cast<std::size_t>(index)]
                                                           : std::u16string();
}

// 0 = Sunday, proleptic Gregorian calendar (counts days from 1970-01-01, a Thursday).
long long DayOfWeek(int year, int month, int day) {
    long long y = year - (month <= 2 ? 1 : 0);
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const long long yearOfEra = y - era * 400;
    const long long shiftedMonth = (month + 9) % 12;  // March = 0
    const long long dayOfYear = (153 * shiftedMonth + 2) / 5 + day - 1;
    const long long dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    const long long days = era * 146097 + dayOfEra - 719468;
    return ((days + 4) % 7 + 7) % 7;
}

std::u16string FormatDate(const base::ClockReading& clock, const FormatSettings& settings) {
    const std::u16string_view pattern = settings.shortDatePattern;
    std::u16string out;
    std::size_t i = 0;
    while (i < pattern.size()) {
        const char16_t c = pattern[i];
        if (c == u'\'') {
            // Quoted text is copied as it stands; '' inside the quotes is one quote. An unclosed
            // quote runs to the end of the pattern.
            ++i;
            while (i < pattern.size()) {
                if (pattern[i] == u'\'') {
                    if (i + 1 < pattern.size() && pattern[i + 1] == u'\'') {
                        out += u'\'';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                out += pattern[i++];
            }
            continue;
        }
        std::size_t run = 1;
        while (i + run < pattern.size() && pattern[i + run] == c) {
            ++run;
        }
        switch (c) {
            case u'd':
                if (run <= 2) {
                    out += Digits(clock.day, run);
                } else {
                    const long long weekday = DayOfWeek(clock.year, clock.month, clock.day);
                    out +=
                        NameAt(run == 3 ? settings.shortDayNames : settings.longDayNames, weekday);
                }
                break;
            case u'M':
                if (run <= 2) {
                    out += Digits(clock.month, run);
                } else {
                    out += NameAt(run == 3 ? settings.shortMonthNames : settings.longMonthNames,
                                  clock.month - 1);
                }
                break;
            case u'y':
                if (run <= 2) {
                    out += Digits(clock.year % 100, run);
                } else {
                    out += Digits(clock.year, run < 4 ? 4 : run);
                }
                break;
            case u'g': break;  // the era is left out: one calendar era only
            case u'/': out.append(run, settings.dateSeparator); break;
            default: out.append(run, c); break;
        }
        i += run;
    }
    return out;
}

// The time is built with dots directly instead of formatting it with the locale's time separator
// and replacing that afterwards: the replacement went by positions and destroyed digits.
std::u16string FormatTime(const base::ClockReading& clock, const FormatSettings& settings) {
    int hour = clock.hour;
    if (settings.twelveHour) {
        hour %= 12;
        if (hour == 0) {
            hour = 12;
        }
    }
    std::u16string time = Digits(hour, settings.hourLeadingZero ? 2 : 1) + u"." +
                          Digits(clock.minute, 2) + u"." + Digits(clock.second, 2);
    if (settings.twelveHour) {
        const std::u16string& marker = clock.hour < 12 ? settings.morning : settings.afternoon;
        // An empty marker leaves no stray blank behind.
        if (!marker.empty()) {
            time = settings.markerFirst ? marker + u" " + time : time + u" " + marker;
        }
    }
    return time;
}

bool ForbiddenInFileName(char16_t c) {
    return c < 0x20 || std::u16string_view(u"<>:\"/\\|?*").find(c) != std::u16string_view::npos;
}

}  // namespace

std::u16string ShotFileName(const base::ClockReading& clock, const FormatSettings& settings) {
    std::u16string name =
        FormatDate(clock, settings) + u"." + FormatTime(clock, settings) + u".jpeg";
    for (char16_t& c : name) {
        if (ForbiddenInFileName(c)) {
            c = u'.';
        }
    }
    return name;
}

}  // namespace capture
