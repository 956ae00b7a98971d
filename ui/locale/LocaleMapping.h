#pragma once
// The C library's date and time items of a locale, turned into the neutral values: the strftime
// date format becomes the date pattern, the time format the kind of clock.
// Pure, so that every locale can be tested without having it installed.
#include <array>
#include <string>

#include "ui/locale/Locale.h"

namespace locale {

// UTF-8, as nl_langinfo gives them in a UTF-8 locale.
struct LocaleTimeItems {
    std::string dateFormat;        // D_FMT
    std::string timeFormat;        // T_FMT
    std::string twelveHourFormat;  // T_FMT_AMPM, what %r stands for
    std::string morning, afternoon;
    std::array<std::string, 12> shortMonthNames, longMonthNames;
    std::array<std::string, 7> shortDayNames, longDayNames;  // Sunday first
};

// A format with a conversion that has no element (a field width, upper case, the century...) leaves
// its items unread, so the fixed fallbacks apply. The alternative digits and eras (%O, %E) are
// written as the plain fields: the pattern has neither, nor has Windows.
LocaleValues LocaleValuesFrom(const LocaleTimeItems& items);

}  // namespace locale
