#include "capture/FormatSettings.h"

#include <cstddef>
#include <optional>

namespace capture {

namespace {

constexpr std::array<const char16_t*, 12> kShortMonths = {
    u"Jan", u"Feb", u"Mar", u"Apr", u"May", u"Jun", u"Jul", u"Aug", u"Sep", u"Oct", u"Nov", u"Dec"};
constexpr std::array<const char16_t*, 12> kLongMonths = {
    u"January", u"February", u"March",     u"April",   u"May",      u"June",
    u"July",    u"August",   u"September", u"October", u"November", u"December"};
// Sunday must stay at index 0, because the file name code looks names up by a weekday number that
// starts there.
constexpr std::array<const char16_t*, 7> kShortDays = {u"Sun", u"Mon", u"Tue", u"Wed",
                                                       u"Thu", u"Fri", u"Sat"};
constexpr std::array<const char16_t*, 7> kLongDays = {
    u"Sunday", u"Monday", u"Tuesday", u"Wednesday", u"Thursday", u"Friday", u"Saturday"};

// Tables can end up mixed: if only read[1] of the short months is missing, names[1] becomes "Feb"
// and the other eleven stay as read. A name read as empty is kept.
template <std::size_t N>
std::array<std::u16string, N> NamesOr(const std::array<std::optional<std::u16string>, N>& read,
                                      const std::array<const char16_t*, N>& fallback) {
    std::array<std::u16string, N> names;
    for (std::size_t i = 0; i < N; ++i) {
        names[i] = read[i].value_or(fallback[i]);
    }
    return names;
}

locale::DatePattern FallbackDate() {
    using namespace locale::date;
    return {Month{1}, Separator{}, Day{1}, Separator{}, YearOfCentury{2}};
}

}  // namespace

FormatSettings FormatSettingsFrom(const locale::LocaleValues& values) {
    FormatSettings settings;
    settings.shortDatePattern = values.shortDate ? *values.shortDate : FallbackDate();
    settings.dateSeparator = values.dateSeparator.value_or(u'/');
    settings.hourLeadingZero = values.hourLeadingZero.value_or(false);
    settings.twelveHour = values.twelveHour.value_or(true);
    settings.markerFirst = values.markerFirst.value_or(false);
    // An empty but readable marker is a real setting (no marker wanted), so only nullopt falls
    // back.
    settings.morning = values.morning.value_or(u"am");
    settings.afternoon = values.afternoon.value_or(u"pm");
    settings.shortMonthNames = NamesOr(values.shortMonthNames, kShortMonths);
    settings.longMonthNames = NamesOr(values.longMonthNames, kLongMonths);
    settings.shortDayNames = NamesOr(values.shortDayNames, kShortDays);
    settings.longDayNames = NamesOr(values.longDayNames, kLongDays);
    return settings;
}

}  // namespace capture
