#pragma once
// How the user's locale writes a date and a time, reduced to what a screenshot's file name needs.
// The values are read from the system by the Windows layer; turning them into settings (with the
// fallbacks for anything that could not be read) stays here so that it can be tested anywhere.
#include <array>
#include <optional>
#include <string>

namespace capture {

// Local date and time of one capture.
struct ClockReading {
    int year;
    int month;  // 1-12
    int day;
    int hour;  // 0-23
    int minute;
    int second;
    int millisecond;
};

struct FormatSettings {
    std::u16string shortDatePattern;  // e.g. u"dd.MM.yyyy"
    char16_t dateSeparator;           // what '/' in the pattern stands for
    bool hourLeadingZero;
    bool twelveHour;
    bool markerFirst;                   // the AM/PM text goes before the hour
    std::u16string morning, afternoon;  // AM / PM texts
    std::array<std::u16string, 12> shortMonthNames, longMonthNames;
    std::array<std::u16string, 7> shortDayNames, longDayNames;  // Sunday first
};

// The raw locale items as the system returns them; nullopt when an item could not be read.
struct LocaleValues {
    std::optional<std::u16string> shortDate;      // LOCALE_SSHORTDATE
    std::optional<std::u16string> dateSeparator;  // LOCALE_SDATE
    std::optional<std::u16string> leadingZero;    // LOCALE_ITLZERO
    std::optional<std::u16string> timeFormat;     // LOCALE_ITIME
    std::optional<std::u16string> markPosition;   // LOCALE_ITIMEMARKPOSN
    std::optional<std::u16string> morning;        // LOCALE_S1159
    std::optional<std::u16string> afternoon;      // LOCALE_S2359
    std::array<std::optional<std::u16string>, 12> shortMonthNames, longMonthNames;
    std::array<std::optional<std::u16string>, 7> shortDayNames, longDayNames;  // Sunday first
};

// Never fails: every unreadable item gets a fixed fallback (M/d/yy, '/', no leading zero,
// 12-hour clock with "am"/"pm" after the time, English names).
FormatSettings FormatSettingsFrom(const LocaleValues& values);

}  // namespace capture
