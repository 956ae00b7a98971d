#pragma once
// The date and time items of the user's locale, as the system gives them.
#include <array>
#include <optional>
#include <string>

namespace ui {

// nullopt for an item the system could not give.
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

// The user's current locale, read now.
LocaleValues ReadLocaleValues();

}  // namespace ui
