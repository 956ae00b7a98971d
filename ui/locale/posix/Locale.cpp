#include "ui/locale/Locale.h"

#include <langinfo.h>
#include <locale.h>

#include "base/Owned.h"
#include "base/posix/Posix.h"
#include "ui/locale/LocaleMapping.h"

namespace locale {

namespace {

using OwnedLocale = base::Owned<locale_t, ::freelocale>;

LocaleTimeItems ReadItems(locale_t time, const char* codeset) {
    const auto item = [&](nl_item which) {
        return posix::Utf8FromCodeset(::nl_langinfo_l(which, time), codeset);
    };
    LocaleTimeItems items;
    items.dateFormat = item(D_FMT);
    items.timeFormat = item(T_FMT);
    items.twelveHourFormat = item(T_FMT_AMPM);
    items.morning = item(AM_STR);
    items.afternoon = item(PM_STR);
    // The standalone (nominative) month names, "январь" rather than "января": what Windows gives
    // for its month names, and right for a name that stands alone in a date.
    for (int i = 0; i < 12; ++i) {
        const auto at = static_cast<std::size_t>(i);
        items.shortMonthNames[at] = item(static_cast<nl_item>(_NL_ABALTMON_1 + i));
        items.longMonthNames[at] = item(static_cast<nl_item>(ALTMON_1 + i));
    }
    // DAY_1 is Sunday, as the values count.
    for (int i = 0; i < 7; ++i) {
        const auto at = static_cast<std::size_t>(i);
        items.shortDayNames[at] = item(static_cast<nl_item>(ABDAY_1 + i));
        items.longDayNames[at] = item(static_cast<nl_item>(DAY_1 + i));
    }
    return items;
}

}  // namespace

// From the environment as it is now, not from the program's global locale set at start: like
// Windows' user locale, what the user has set applies to the next read.
LocaleValues ReadLocaleValues() {
    const OwnedLocale time(::newlocale(LC_TIME_MASK, "", nullptr));
    if (!time) return {};  // an unknown locale: the fallbacks
    // The texts are in the codeset of the LC_TIME locale, which LC_CTYPE of the same name tells.
    const char* name = ::nl_langinfo_l(_NL_LOCALE_NAME(LC_TIME), time.get());
    const OwnedLocale type(::newlocale(LC_CTYPE_MASK, name, nullptr));
    return LocaleValuesFrom(
        ReadItems(time.get(), type ? ::nl_langinfo_l(CODESET, type.get()) : nullptr));
}

}  // namespace locale
