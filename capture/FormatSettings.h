#pragma once
// How the user's locale writes a date and a time, reduced to what a screenshot's file name needs.
// The values are read from the system by the component layer; turning them into settings (with
// the fallbacks for anything that could not be read) stays here so that it can be tested anywhere.
#include <array>
#include <string>

#include "ui/locale/Locale.h"

namespace capture {

struct FormatSettings {
    locale::DatePattern shortDatePattern;
    char16_t dateSeparator;  // what a separator in the pattern stands for
    bool hourLeadingZero;
    bool twelveHour;
    bool markerFirst;                   // the AM/PM text goes before the hour
    std::u16string morning, afternoon;  // AM / PM texts
    std::array<std::u16string, 12> shortMonthNames, longMonthNames;
    std::array<std::u16string, 7> shortDayNames, longDayNames;  // Sunday first
};

// Never fails: every unreadable item gets a fixed fallback (month/day/two-digit year, '/', no
// leading zero, 12-hour clock with "am"/"pm" after the time, English names).
FormatSettings FormatSettingsFrom(const locale::LocaleValues& values);

}  // namespace capture
