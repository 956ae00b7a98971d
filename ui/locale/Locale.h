#pragma once
// The date and time items of the user's locale, as each system's own items say them, in one form
// for both.
//
// Each system supplies ReadLocaleValues from its own items, leaving out what it cannot give.
#include <array>
#include <optional>
#include <string>

#include "ui/locale/DatePattern.h"

namespace locale {

// nullopt for an item the system could not give.
struct LocaleValues {
    std::optional<DatePattern> shortDate;
    std::optional<char16_t> dateSeparator;
    std::optional<bool> hourLeadingZero;
    std::optional<bool> twelveHour;
    std::optional<bool> markerFirst;                   // the AM/PM text goes before the hour
    std::optional<std::u16string> morning, afternoon;  // AM / PM texts; empty ones are none
    std::array<std::optional<std::u16string>, 12> shortMonthNames, longMonthNames;
    std::array<std::optional<std::u16string>, 7> shortDayNames, longDayNames;  // Sunday first
};

// The user's current locale, read now.
LocaleValues ReadLocaleValues();

}  // namespace locale
