#include "capture/ShotFileName.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>

namespace capture {
namespace {

using namespace locale::date;

constexpr int kAnyMillisecond = 987;  // never element of the name

base::ClockReading At(int year, int month, int day, int hour, int minute, int second) {
    return {year, month, day, hour, minute, second, kAnyMillisecond};
}

const std::array<std::u16string, 12> kEnglishShortMonths = {
    u"Jan", u"Feb", u"Mar", u"Apr", u"May", u"Jun", u"Jul", u"Aug", u"Sep", u"Oct", u"Nov", u"Dec"};
const std::array<std::u16string, 12> kEnglishLongMonths = {
    u"January", u"February", u"March",     u"April",   u"May",      u"June",
    u"July",    u"August",   u"September", u"October", u"November", u"December"};
const std::array<std::u16string, 7> kEnglishShortDays = {u"Sun", u"Mon", u"Tue", u"Wed",
                                                         u"Thu", u"Fri", u"Sat"};
const std::array<std::u16string, 7> kEnglishLongDays = {
    u"Sunday", u"Monday", u"Tuesday", u"Wednesday", u"Thursday", u"Friday", u"Saturday"};

FormatSettings Russian() {
    return {.shortDatePattern = {Day{2}, Text{u"."}, Month{2}, Text{u"."}, Year{4}},
            .dateSeparator = u'.',
            .hourLeadingZero = true,
            .twelveHour = false,
            .markerFirst = false,
            .morning = u"",
            .afternoon = u"",
            .shortMonthNames = {u"янв", u"фев", u"мар", u"апр", u"май", u"июн", u"июл", u"авг",
                                u"сен", u"окт", u"ноя", u"дек"},
            .longMonthNames = {u"Январь", u"Февраль", u"Март", u"Апрель", u"Май", u"Июнь", u"Июль",
                               u"Август", u"Сентябрь", u"Октябрь", u"Ноябрь", u"Декабрь"},
            .shortDayNames = {u"Вс", u"Пн", u"Вт", u"Ср", u"Чт", u"Пт", u"Сб"},
            .longDayNames = {u"воскресенье", u"понедельник", u"вторник", u"среда", u"четверг",
                             u"пятница", u"суббота"}};
}

FormatSettings English() {
    return {.shortDatePattern = {Month{1}, Separator{}, Day{1}, Separator{}, Year{4}},
            .dateSeparator = u'/',
            .hourLeadingZero = false,
            .twelveHour = true,
            .markerFirst = false,
            .morning = u"AM",
            .afternoon = u"PM",
            .shortMonthNames = kEnglishShortMonths,
            .longMonthNames = kEnglishLongMonths,
            .shortDayNames = kEnglishShortDays,
            .longDayNames = kEnglishLongDays};
}

FormatSettings Korean() {
    return {.shortDatePattern = {Year{4}, Text{u". "}, Month{1}, Text{u". "}, Day{1}, Text{u"."}},
            .dateSeparator = u'.',
            .hourLeadingZero = false,
            .twelveHour = true,
            .markerFirst = true,
            .morning = u"오전",
            .afternoon = u"오후",
            .shortMonthNames = kEnglishShortMonths,
            .longMonthNames = kEnglishLongMonths,
            .shortDayNames = kEnglishShortDays,
            .longDayNames = kEnglishLongDays};
}

FormatSettings With(FormatSettings settings, const std::function<void(FormatSettings&)>& change) {
    change(settings);
    return settings;
}

struct NameCase {
    const char* what;
    FormatSettings settings;
    base::ClockReading clock;
    std::u16string expected;
};

TEST(ShotFileName, WritesTheLocaleDateAndTheTimeWithDots) {
    const auto leadingZero = [](FormatSettings& s) { s.hourLeadingZero = true; };
    const auto noLeadingZero = [](FormatSettings& s) { s.hourLeadingZero = false; };
    const NameCase cases[] = {
        {"24-hour clock, leading zero", Russian(), At(2012, 10, 28, 14, 5, 9),
         u"28.10.2012.14.05.09.jpeg"},
        {"24-hour clock, leading zero on a one-digit hour", Russian(), At(2012, 10, 28, 9, 5, 9),
         u"28.10.2012.09.05.09.jpeg"},
        {"24-hour clock, one-digit hour", With(Russian(), noLeadingZero), At(2012, 10, 28, 9, 5, 9),
         u"28.10.2012.9.05.09.jpeg"},
        {"24-hour clock at midnight", With(Russian(), noLeadingZero), At(2012, 10, 28, 0, 0, 0),
         u"28.10.2012.0.00.00.jpeg"},
        {"every digit of the time kept", Russian(), At(2012, 10, 28, 10, 10, 10),
         u"28.10.2012.10.10.10.jpeg"},
        {"12-hour clock, slashes of the date become dots", English(), At(2012, 10, 28, 9, 5, 9),
         u"10.28.2012.9.05.09 AM.jpeg"},
        {"12-hour clock in the evening", English(), At(2012, 10, 28, 22, 5, 9),
         u"10.28.2012.10.05.09 PM.jpeg"},
        {"12-hour clock, 00:xx is 12 AM", English(), At(2012, 10, 28, 0, 5, 9),
         u"10.28.2012.12.05.09 AM.jpeg"},
        {"12-hour clock, 11:xx is still AM", English(), At(2012, 10, 28, 11, 59, 59),
         u"10.28.2012.11.59.59 AM.jpeg"},
        {"12-hour clock, 12:xx is 12 PM", English(), At(2012, 10, 28, 12, 5, 9),
         u"10.28.2012.12.05.09 PM.jpeg"},
        {"12-hour clock, 13:xx is 1 PM", English(), At(2012, 10, 28, 13, 0, 0),
         u"10.28.2012.1.00.00 PM.jpeg"},
        {"12-hour clock with leading zero", With(English(), leadingZero), At(2012, 10, 28, 9, 5, 9),
         u"10.28.2012.09.05.09 AM.jpeg"},
        {"marker before the hour", Korean(), At(2012, 10, 28, 9, 5, 9),
         u"2012. 10. 28..오전 9.05.09.jpeg"},
        {"marker before the hour, afternoon", Korean(), At(2012, 10, 28, 21, 5, 9),
         u"2012. 10. 28..오후 9.05.09.jpeg"},
        {"empty marker after the time leaves no blank",
         With(English(), [](FormatSettings& s) { s.morning.clear(); }), At(2012, 10, 28, 9, 5, 9),
         u"10.28.2012.9.05.09.jpeg"},
        {"empty marker before the time leaves no blank",
         With(Korean(), [](FormatSettings& s) { s.afternoon.clear(); }), At(2012, 10, 28, 21, 5, 9),
         u"2012. 10. 28..9.05.09.jpeg"},
        {"markers are ignored on a 24-hour clock",
         With(Russian(),
              [](FormatSettings& s) {
                  s.morning = u"AM";
                  s.afternoon = u"PM";
              }),
         At(2012, 10, 28, 14, 5, 9), u"28.10.2012.14.05.09.jpeg"},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ShotFileName(c.clock, c.settings), c.expected);
    }
}

struct DateCase {
    const char* what;
    locale::DatePattern pattern;
    int year, month, day;
    std::u16string expectedDate;
};

TEST(ShotFileName, WritesEachElementOfTheDatePattern) {
    const DateCase cases[] = {
        {"day and month without zero, two-digit year",
         {Day{1}, Text{u"."}, Month{1}, Text{u"."}, YearOfCentury{2}},
         2009,
         3,
         5,
         u"5.3.09"},
        {"day and month with zero",
         {Day{2}, Text{u"."}, Month{2}, Text{u"."}, Year{4}},
         2009,
         3,
         5,
         u"05.03.2009"},
        {"one-digit year has no zero", {YearOfCentury{1}}, 2009, 3, 5, u"9"},
        {"one-digit year in a round year", {YearOfCentury{1}}, 2000, 3, 5, u"0"},
        {"two-digit year in a round year", {YearOfCentury{2}}, 2000, 3, 5, u"00"},
        {"five-digit year is zero-padded", {Year{5}}, 2009, 3, 5, u"02009"},
        {"short and long month names",
         {MonthName{false}, Text{u" "}, MonthName{true}},
         2012,
         10,
         28,
         u"окт Октябрь"},
        {"short and long day names",
         {Weekday{false}, Text{u" "}, Weekday{true}},
         2012,
         10,
         28,
         u"Вс воскресенье"},
        {"day of a leap day", {Weekday{true}}, 2000, 2, 29, u"вторник"},
        {"day after a century that is not leap", {Weekday{true}}, 1900, 3, 1, u"четверг"},
        {"day in the first year of the system clock", {Weekday{true}}, 1601, 1, 1, u"понедельник"},
        {"day in the last year of the system clock", {Weekday{true}}, 9999, 12, 31, u"пятница"},
        {"text stands for itself",
         {Text{u"Снимок dd MM yy "}, Day{1}},
         2012,
         10,
         28,
         u"Снимок dd MM yy 28"},
        {"no elements, no date", {}, 2012, 10, 28, u""},
    };
    for (const DateCase& c : cases) {
        SCOPED_TRACE(c.what);
        const auto settings =
            With(Russian(), [&](FormatSettings& s) { s.shortDatePattern = c.pattern; });
        EXPECT_EQ(ShotFileName(At(c.year, c.month, c.day, 14, 5, 9), settings),
                  c.expectedDate + u".14.05.09.jpeg");
    }
}

TEST(ShotFileName, DateSeparatorStandsForEverySeparator) {
    const auto settings = With(Russian(), [](FormatSettings& s) {
        s.shortDatePattern = {Day{2}, Separator{}, Month{2}, Separator{}, Year{4}, Text{u" /"}};
        s.dateSeparator = u'-';
    });
    // The slash of the text is literal and then, as a forbidden character, becomes a dot.
    EXPECT_EQ(ShotFileName(At(2012, 10, 28, 14, 5, 9), settings), u"28-10-2012 ..14.05.09.jpeg");
}

TEST(ShotFileName, ReplacesEveryCharacterForbiddenInFileNames) {
    const std::u16string forbidden = std::u16string(u"<>:\"/\\|?*\x01\x1F") + u'\0';
    for (const char16_t c : forbidden) {
        SCOPED_TRACE(testing::Message() << "character U+" << std::hex << static_cast<int>(c));
        const auto inPattern = With(Russian(), [c](FormatSettings& s) {
            s.shortDatePattern = {Text{std::u16string(1, c)}, Day{2}};
        });
        EXPECT_EQ(ShotFileName(At(2012, 10, 28, 14, 5, 9), inPattern), u".28.14.05.09.jpeg");

        const auto asSeparator = With(Russian(), [c](FormatSettings& s) {
            s.shortDatePattern = {Day{2}, Separator{}, Month{2}};
            s.dateSeparator = c;
        });
        EXPECT_EQ(ShotFileName(At(2012, 10, 28, 14, 5, 9), asSeparator), u"28.10.14.05.09.jpeg");

        const auto inMarker = With(
            English(), [c](FormatSettings& s) { s.morning = u"A" + std::u16string(1, c) + u"M"; });
        EXPECT_EQ(ShotFileName(At(2012, 10, 28, 9, 5, 9), inMarker),
                  u"10.28.2012.9.05.09 A.M.jpeg");
    }
}

TEST(ShotFileName, KeepsCharactersAllowedInFileNames) {
    const auto settings = With(Russian(), [](FormatSettings& s) {
        s.shortDatePattern = {Text{u"# !()[]{}~,;=+é\x7F"}, Day{2}};
    });
    EXPECT_EQ(ShotFileName(At(2012, 10, 28, 14, 5, 9), settings),
              u"# !()[]{}~,;=+é\x7F"
              u"28.14.05.09.jpeg");
}

}  // namespace
}  // namespace capture
