#include "capture/ShotFileName.h"

#include <cstddef>
#include <string_view>
#include <variant>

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

// One element of the date; a visitor, so that every kind of element has its case.
struct DateWriter {
    const base::ClockReading& clock;
    const FormatSettings& settings;

    std::u16string operator()(const locale::date::Day& day) const {
        return Digits(clock.day, day.digits);
    }
    std::u16string operator()(const locale::date::Weekday& weekday) const {
        return NameAt(weekday.full ? settings.longDayNames : settings.shortDayNames,
                      DayOfWeek(clock.year, clock.month, clock.day));
    }
    std::u16string operator()(const locale::date::Month& month) const {
        return Digits(clock.month, month.digits);
    }
    std::u16string operator()(const locale::date::MonthName& name) const {
        return NameAt(name.full ? settings.longMonthNames : settings.shortMonthNames,
                      clock.month - 1);
    }
    std::u16string operator()(const locale::date::YearOfCentury& year) const {
        return Digits(clock.year % 100, year.digits);
    }
    std::u16string operator()(const locale::date::Year& year) const {
        return Digits(clock.year, year.digits);
    }
    std::u16string operator()(const locale::date::Separator&) const {
        return std::u16string(1, settings.dateSeparator);
    }
    std::u16string operator()(const locale::date::Text& text) const { return text.text; }
};

std::u16string FormatDate(const base::ClockReading& clock, const FormatSettings& settings) {
    std::u16string out;
    for (const locale::DateElement& element : settings.shortDatePattern) {
        out += std::visit(DateWriter{clock, settings}, element);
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
