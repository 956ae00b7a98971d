/*
 * Asks Windows for the user's locale settings one by one and gathers them in a LocaleValues. Each
 * query yields an optional, so a setting that cannot be read stays empty and the others are still
 * filled in. The short date and its separator pass through a parser first; the rest are kept as
 * text or as on/off flags.
 */
#include "ui/locale/Locale.h"

#include "ui/locale/DatePicture.h"
#include "ui/win32/Win32.h"

namespace locale {

namespace {

std::optional<std::u16string> Read(LCTYPE item) {
    wchar_t buffer[128];
    const int length = ::GetLocaleInfoW(LOCALE_USER_DEFAULT, item, buffer, 128);
    // The length counts the terminating null: an empty setting gives 1 and so an empty text, while
    // 0 means the call failed.
    if (length <= 0) return std::nullopt;
    return win32::Utf16({buffer, static_cast<std::size_t>(length - 1)});
}

// The numeric items are digits written as text: "1" for on.
std::optional<bool> Flag(LCTYPE item) {
    const auto text = Read(item);
    if (!text) return std::nullopt;
    return *text != u"0";
}

}  // namespace

LocaleValues ReadLocaleValues() {
    LocaleValues values;
    if (const auto picture = Read(LOCALE_SSHORTDATE)) {
        values.shortDate = DatePatternFrom(*picture);
    }
    if (const auto separator = Read(LOCALE_SDATE)) {
        values.dateSeparator = DateSeparatorFrom(*separator);
    }
    values.hourLeadingZero = Flag(LOCALE_ITLZERO);
    if (const auto twentyFourHour = Flag(LOCALE_ITIME)) {
        values.twelveHour = !*twentyFourHour;
    }
    values.markerFirst = Flag(LOCALE_ITIMEMARKPOSN);
    values.morning = Read(LOCALE_S1159);
    values.afternoon = Read(LOCALE_S2359);
    for (LCTYPE i = 0; i < 12; ++i) {
        values.shortMonthNames[i] = Read(LOCALE_SABBREVMONTHNAME1 + i);
        values.longMonthNames[i] = Read(LOCALE_SMONTHNAME1 + i);
    }
    // The system counts days from Monday; the names are kept from Sunday.
    for (LCTYPE i = 0; i < 7; ++i) {
        // Sunday, i = 0, gives 6, the seventh name; Monday, i = 1, gives 0.
        const LCTYPE fromMonday = (i + 6) % 7;
        values.shortDayNames[i] = Read(LOCALE_SABBREVDAYNAME1 + fromMonday);
        values.longDayNames[i] = Read(LOCALE_SDAYNAME1 + fromMonday);
    }
    return values;
}

}  // namespace locale
