#include "ui/Locale.h"

#include "ui/win32/Win32.h"

namespace ui {

namespace {

std::optional<std::u16string> Read(LCTYPE item) {
    wchar_t buffer[128];
    const int length = ::GetLocaleInfoW(LOCALE_USER_DEFAULT, item, buffer, 128);
    if (length <= 0) return std::nullopt;
    return win32::Utf16({buffer, static_cast<std::size_t>(length - 1)});
}

}  // namespace

LocaleValues ReadLocaleValues() {
    LocaleValues values;
    values.shortDate = Read(LOCALE_SSHORTDATE);
    values.dateSeparator = Read(LOCALE_SDATE);
    values.leadingZero = Read(LOCALE_ITLZERO);
    values.timeFormat = Read(LOCALE_ITIME);
    values.markPosition = Read(LOCALE_ITIMEMARKPOSN);
    values.morning = Read(LOCALE_S1159);
    values.afternoon = Read(LOCALE_S2359);
    for (LCTYPE i = 0; i < 12; ++i) {
        values.shortMonthNames[i] = Read(LOCALE_SABBREVMONTHNAME1 + i);
        values.longMonthNames[i] = Read(LOCALE_SMONTHNAME1 + i);
    }
    // The system counts days from Monday; the names are kept from Sunday.
    for (LCTYPE i = 0; i < 7; ++i) {
        const LCTYPE fromMonday = (i + 6) % 7;
        values.shortDayNames[i] = Read(LOCALE_SABBREVDAYNAME1 + fromMonday);
        values.longDayNames[i] = Read(LOCALE_SDAYNAME1 + fromMonday);
    }
    return values;
}

}  // namespace ui
