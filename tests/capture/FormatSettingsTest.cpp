#include "capture/FormatSettings.h"

#include <gtest/gtest.h>

#include <functional>

namespace capture {
namespace {

using namespace locale::date;

// Month/day/two-digit year.
const locale::DatePattern kFallbackDate = {Month{1}, Separator{}, Day{1}, Separator{},
                                           YearOfCentury{2}};
const locale::DatePattern kRussianDate = {Day{2}, Text{u"."}, Month{2}, Text{u"."}, Year{4}};

// Everything readable, with values that differ from every fallback.
locale::LocaleValues Readable() {
    locale::LocaleValues values;
    values.shortDate = kRussianDate;
    values.dateSeparator = u'.';
    values.hourLeadingZero = true;
    values.twelveHour = false;
    values.markerFirst = true;
    values.morning = u"утра";
    values.afternoon = u"вечера";
    for (std::size_t i = 0; i < 12; ++i) {
        values.shortMonthNames[i] = u"м" + std::u16string(1, static_cast<char16_t>(u'a' + i));
        values.longMonthNames[i] = u"месяц" + std::u16string(1, static_cast<char16_t>(u'a' + i));
    }
    for (std::size_t i = 0; i < 7; ++i) {
        values.shortDayNames[i] = u"д" + std::u16string(1, static_cast<char16_t>(u'a' + i));
        values.longDayNames[i] = u"день" + std::u16string(1, static_cast<char16_t>(u'a' + i));
    }
    return values;
}

TEST(FormatSettingsFrom, TakesEveryReadableItem) {
    const locale::LocaleValues values = Readable();
    const FormatSettings settings = FormatSettingsFrom(values);
    EXPECT_EQ(settings.shortDatePattern, kRussianDate);
    EXPECT_EQ(settings.dateSeparator, u'.');
    EXPECT_TRUE(settings.hourLeadingZero);
    EXPECT_FALSE(settings.twelveHour);
    EXPECT_TRUE(settings.markerFirst);
    EXPECT_EQ(settings.morning, u"утра");
    EXPECT_EQ(settings.afternoon, u"вечера");
    for (std::size_t i = 0; i < 12; ++i) {
        EXPECT_EQ(settings.shortMonthNames[i], *values.shortMonthNames[i]);
        EXPECT_EQ(settings.longMonthNames[i], *values.longMonthNames[i]);
    }
    for (std::size_t i = 0; i < 7; ++i) {
        EXPECT_EQ(settings.shortDayNames[i], *values.shortDayNames[i]);
        EXPECT_EQ(settings.longDayNames[i], *values.longDayNames[i]);
    }
}

struct FallbackCase {
    const char* what;
    std::function<void(locale::LocaleValues&)> change;
    std::function<void(const FormatSettings&)> check;
};

TEST(FormatSettingsFrom, FallsBackForEachUnreadableItem) {
    const FallbackCase cases[] = {
        {"short date unreadable", [](locale::LocaleValues& v) { v.shortDate.reset(); },
         [](const FormatSettings& s) { EXPECT_EQ(s.shortDatePattern, kFallbackDate); }},
        {"short date empty but readable", [](locale::LocaleValues& v) { v.shortDate.emplace(); },
         [](const FormatSettings& s) { EXPECT_EQ(s.shortDatePattern, locale::DatePattern{}); }},
        {"date separator unreadable", [](locale::LocaleValues& v) { v.dateSeparator.reset(); },
         [](const FormatSettings& s) { EXPECT_EQ(s.dateSeparator, u'/'); }},
        {"date separator of one character", [](locale::LocaleValues& v) { v.dateSeparator = u'-'; },
         [](const FormatSettings& s) { EXPECT_EQ(s.dateSeparator, u'-'); }},
        {"leading zero unreadable", [](locale::LocaleValues& v) { v.hourLeadingZero.reset(); },
         [](const FormatSettings& s) { EXPECT_FALSE(s.hourLeadingZero); }},
        {"leading zero off", [](locale::LocaleValues& v) { v.hourLeadingZero = false; },
         [](const FormatSettings& s) { EXPECT_FALSE(s.hourLeadingZero); }},
        {"time format unreadable means 12-hour",
         [](locale::LocaleValues& v) { v.twelveHour.reset(); },
         [](const FormatSettings& s) { EXPECT_TRUE(s.twelveHour); }},
        {"12-hour clock", [](locale::LocaleValues& v) { v.twelveHour = true; },
         [](const FormatSettings& s) { EXPECT_TRUE(s.twelveHour); }},
        {"mark position unreadable means after",
         [](locale::LocaleValues& v) { v.markerFirst.reset(); },
         [](const FormatSettings& s) { EXPECT_FALSE(s.markerFirst); }},
        {"marker after the time", [](locale::LocaleValues& v) { v.markerFirst = false; },
         [](const FormatSettings& s) { EXPECT_FALSE(s.markerFirst); }},
        {"morning unreadable", [](locale::LocaleValues& v) { v.morning.reset(); },
         [](const FormatSettings& s) {
             EXPECT_EQ(s.morning, u"am");
             EXPECT_EQ(s.afternoon, u"вечера");
         }},
        {"afternoon unreadable", [](locale::LocaleValues& v) { v.afternoon.reset(); },
         [](const FormatSettings& s) {
             EXPECT_EQ(s.morning, u"утра");
             EXPECT_EQ(s.afternoon, u"pm");
         }},
        {"empty markers stay empty",
         [](locale::LocaleValues& v) {
             v.morning = u"";
             v.afternoon = u"";
         },
         [](const FormatSettings& s) {
             EXPECT_EQ(s.morning, u"");
             EXPECT_EQ(s.afternoon, u"");
         }},
        {"one short month name unreadable",
         [](locale::LocaleValues& v) { v.shortMonthNames[0].reset(); },
         [](const FormatSettings& s) {
             EXPECT_EQ(s.shortMonthNames[0], u"Jan");
             EXPECT_EQ(s.shortMonthNames[1], u"мb");
         }},
        {"one long month name unreadable",
         [](locale::LocaleValues& v) { v.longMonthNames[11].reset(); },
         [](const FormatSettings& s) {
             EXPECT_EQ(s.longMonthNames[11], u"December");
             EXPECT_EQ(s.longMonthNames[10], u"месяцk");
         }},
        {"one short day name unreadable",
         [](locale::LocaleValues& v) { v.shortDayNames[0].reset(); },
         [](const FormatSettings& s) {
             EXPECT_EQ(s.shortDayNames[0], u"Sun");
             EXPECT_EQ(s.shortDayNames[6], u"дg");
         }},
        {"one long day name unreadable", [](locale::LocaleValues& v) { v.longDayNames[6].reset(); },
         [](const FormatSettings& s) {
             EXPECT_EQ(s.longDayNames[6], u"Saturday");
             EXPECT_EQ(s.longDayNames[0], u"деньa");
         }},
    };
    for (const FallbackCase& c : cases) {
        SCOPED_TRACE(c.what);
        locale::LocaleValues values = Readable();
        c.change(values);
        c.check(FormatSettingsFrom(values));
    }
}

TEST(FormatSettingsFrom, NothingReadableGivesTheEnglishDefaults) {
    const FormatSettings s = FormatSettingsFrom(locale::LocaleValues{});
    EXPECT_EQ(s.shortDatePattern, kFallbackDate);
    EXPECT_EQ(s.dateSeparator, u'/');
    EXPECT_FALSE(s.hourLeadingZero);
    EXPECT_TRUE(s.twelveHour);
    EXPECT_FALSE(s.markerFirst);
    EXPECT_EQ(s.morning, u"am");
    EXPECT_EQ(s.afternoon, u"pm");
    const std::array<std::u16string, 12> shortMonths = {u"Jan", u"Feb", u"Mar", u"Apr",
                                                        u"May", u"Jun", u"Jul", u"Aug",
                                                        u"Sep", u"Oct", u"Nov", u"Dec"};
    const std::array<std::u16string, 12> longMonths = {
        u"January", u"February", u"March",     u"April",   u"May",      u"June",
        u"July",    u"August",   u"September", u"October", u"November", u"December"};
    const std::array<std::u16string, 7> shortDays = {u"Sun", u"Mon", u"Tue", u"Wed",
                                                     u"Thu", u"Fri", u"Sat"};
    const std::array<std::u16string, 7> longDays = {
        u"Sunday", u"Monday", u"Tuesday", u"Wednesday", u"Thursday", u"Friday", u"Saturday"};
    EXPECT_EQ(s.shortMonthNames, shortMonths);
    EXPECT_EQ(s.longMonthNames, longMonths);
    EXPECT_EQ(s.shortDayNames, shortDays);
    EXPECT_EQ(s.longDayNames, longDays);
}

}  // namespace
}  // namespace capture
