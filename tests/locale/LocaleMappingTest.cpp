// The C library's locale items, mapped to the items the file name is made from: real glibc
// strings of a few locales, and hand-made formats for each conversion the date pattern can say.
#include "ui/locale/LocaleMapping.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "base/Text.h"
#include "capture/FormatSettings.h"
#include "capture/ShotFileName.h"

namespace {

using namespace locale::date;

// January comes first, so a month's name is at its number less one: October is at index 9.
const std::array<std::string, 12> kShortMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                  "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const std::array<std::string, 12> kLongMonths = {"January",   "February", "March",    "April",
                                                 "May",       "June",     "July",     "August",
                                                 "September", "October",  "November", "December"};
// Sunday comes first, at index 0, which is the weekday of kAfternoon.
const std::array<std::string, 7> kShortDays = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const std::array<std::string, 7> kLongDays = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                              "Thursday", "Friday", "Saturday"};

// The last three arguments matter only to formats with a 12-hour clock or a marker, so the plain
// 24-hour cases leave them empty.
locale::LocaleTimeItems Items(const char* date, const char* time, const char* twelveHour = "",
                              const char* morning = "", const char* afternoon = "") {
    // The values are matched to the struct's members by position. Several neighbours have the same
    // type, so a swapped pair would still compile and only give wrong names.
    return {date,         time,        twelveHour, morning,  afternoon,
            kShortMonths, kLongMonths, kShortDays, kLongDays};
}

// An hour past noon tells the two clocks apart: 14 in a 24-hour name, 02 with PM in a 12-hour one.
constexpr base::ClockReading kAfternoon = {2012, 10, 28, 14, 5, 9, 0};  // a Sunday
constexpr base::ClockReading kMorning = {2012, 3, 5, 9, 5, 7, 0};       // a Monday, all small

// Each case checks the mapping twice: the values read from the items, and the file name that those
// values lead to.
struct MappingCase {
    const char* what;
    locale::LocaleTimeItems items;
    base::ClockReading clock;
    std::u16string fileName;
    // Empty when the date format cannot be expressed as a pattern; the file name then shows the
    // fallback date.
    std::optional<locale::DatePattern> shortDate;
    // Where a pattern is expected, this is the text between its first two fields if that is a
    // single character, and nothing if it is longer. So "%d.%m/%Y" gives '.', while "%a, %Y" gives
    // none.
    std::optional<char16_t> separator;
};

// What stands between the fields is expected as Text, not as a Separator element; the separator
// character is reported beside the pattern.
const locale::DatePattern kDotted = {Day{2}, Text{u"."}, Month{2}, Text{u"."}, Year{4}};
// The pattern keeps the slash although a file name cannot hold it: the name for this pattern has
// dots, as in "10.28.2012".
const locale::DatePattern kSlashed = {Month{2}, Text{u"/"}, Day{2}, Text{u"/"}, Year{4}};
const locale::DatePattern kDashed = {Year{4}, Text{u"-"}, Month{2}, Text{u"-"}, Day{2}};

TEST(LocaleMapping, FileNamesFromGlibcFormats) {
    // The time format decides only the clock, the hour's padding and the marker's place; its own
    // separators are not kept, so "%H時%M分%S秒" still gives "14.05.09". The Japanese case also has a
    // 12-hour format, but its time format uses %H, so the name stays on 24 hours. "%R" has no
    // seconds, yet the name does. In the last two cases the date and the clock fall back
    // separately: "%C" loses only the date pattern, and a missing hour leaves kDotted in place.
    const MappingCase cases[] = {
        // Real strings, as `locale -k LC_TIME` gives them.
        {"ru_RU", Items("%d.%m.%Y", "%T"), kAfternoon, u"28.10.2012.14.05.09.jpeg", kDotted, u'.'},
        {"en_US", Items("%m/%d/%Y", "%r", "%I:%M:%S %p", "AM", "PM"), kAfternoon,
         u"10.28.2012.02.05.09 PM.jpeg", kSlashed, u'/'},
        {"fi_FI", Items("%d.%m.%Y", "%H.%M.%S"), kMorning, u"05.03.2012.09.05.07.jpeg", kDotted,
         u'.'},
        {"de_DE", Items("%d.%m.%Y", "%T"), kMorning, u"05.03.2012.09.05.07.jpeg", kDotted, u'.'},
        {"ja_JP", Items("%Y年%m月%d日", "%H時%M分%S秒", "%p%I時%M分%S秒", "午前", "午後"),
         kAfternoon, u"2012年10月28日.14.05.09.jpeg",
         locale::DatePattern{Year{4}, Text{u"年"}, Month{2}, Text{u"月"}, Day{2}, Text{u"日"}},
         u'年'},
        {"eu_ES: letters in the date are text", Items("%a, %Y.eko %bren %da", "%T"), kMorning,
         u"Mon, 2012.eko Marren 05a.09.05.07.jpeg",
         locale::DatePattern{Weekday{false}, Text{u", "}, Year{4}, Text{u".eko "}, MonthName{false},
                             Text{u"ren "}, Day{2}, Text{u"a"}},
         std::nullopt},
        {"en_US's 12-hour clock with %Z before the hour",
         Items("%m/%d/%Y", "%Z %I:%M:%S %p", "", "AM", "PM"), kMorning,
         u"03.05.2012.09.05.07 AM.jpeg", kSlashed, u'/'},
        // Hand-made: one conversion each.
        {"%e and %k: blank-padded, so no zero", Items("%e.%m.%Y", "%k:%M:%S"), kMorning,
         u"5.03.2012.9.05.07.jpeg",
         locale::DatePattern{Day{1}, Text{u"."}, Month{2}, Text{u"."}, Year{4}}, u'.'},
        {"glibc's no-padding flag", Items("%-d/%-m/%y", "%-H:%M:%S"), kMorning,
         u"5.3.12.9.05.07.jpeg",
         locale::DatePattern{Day{1}, Text{u"/"}, Month{1}, Text{u"/"}, YearOfCentury{2}}, u'/'},
        {"%l: 12-hour without zero", Items("%d.%m.%Y", "%l:%M:%S %p", "", "AM", "PM"), kMorning,
         u"05.03.2012.9.05.07 AM.jpeg", kDotted, u'.'},
        {"the marker before the hour, through %r",
         Items("%Y-%m-%d", "%r", "%p %I:%M:%S", "AM", "PM"), kMorning,
         u"2012-03-05.AM 09.05.07.jpeg", kDashed, u'-'},
        {"names", Items("%A %d %B %Y", "%T"), kMorning, u"Monday 05 March 2012.09.05.07.jpeg",
         locale::DatePattern{Weekday{true}, Text{u" "}, Day{2}, Text{u" "}, MonthName{true},
                             Text{u" "}, Year{4}},
         u' '},
        {"%D and %F", Items("%D", "%R"), kMorning, u"03.05.12.09.05.07.jpeg",
         locale::DatePattern{Month{2}, Text{u"/"}, Day{2}, Text{u"/"}, YearOfCentury{2}}, u'/'},
        {"%F", Items("%F", "%T"), kMorning, u"2012-03-05.09.05.07.jpeg", kDashed, u'-'},
        {"a quote and a percent sign", Items("%d'%m%%%y", "%T"), kMorning,
         u"05'03%12.09.05.07.jpeg",
         locale::DatePattern{Day{2}, Text{u"'"}, Month{2}, Text{u"%"}, YearOfCentury{2}}, u'\''},
        {"a slash that is not the separator is text", Items("%d.%m/%Y", "%T"), kMorning,
         u"05.03.2012.09.05.07.jpeg",
         locale::DatePattern{Day{2}, Text{u"."}, Month{2}, Text{u"/"}, Year{4}}, u'.'},
        {"a separator of two characters is none", Items("%d. %m. %Y", "%T"), kMorning,
         u"05. 03. 2012.09.05.07.jpeg",
         locale::DatePattern{Day{2}, Text{u". "}, Month{2}, Text{u". "}, Year{4}}, std::nullopt},
        {"the century has no element: the fallback date", Items("%C%y-%m-%d", "%T"), kMorning,
         u"3.5.12.09.05.07.jpeg", std::nullopt, std::nullopt},
        {"no hour field: the fallback clock", Items("%d.%m.%Y", "%M:%S"), kMorning,
         u"05.03.2012.9.05.07.jpeg", kDotted, u'.'},
    };
    for (const MappingCase& c : cases) {
        SCOPED_TRACE(c.what);
        const locale::LocaleValues values = locale::LocaleValuesFrom(c.items);
        // Both sides are optional, so an expected nullopt passes only if the mapping gave no
        // pattern, not if it gave an empty one.
        EXPECT_EQ(values.shortDate, c.shortDate);
        EXPECT_EQ(values.dateSeparator, c.separator);
        // Both names are converted to UTF-8 so that a failure prints them as ordinary strings.
        EXPECT_EQ(base::ToUtf8(capture::ShotFileName(c.clock, capture::FormatSettingsFrom(values))),
                  base::ToUtf8(c.fileName));
    }
}

// An empty marker is the locale saying "none"; an empty name is a name it does not give.
TEST(LocaleMapping, EmptyMarkersStayEmptyEmptyNamesFallBack) {
    // The format asks for a marker with %p, but the two marker items keep their empty defaults.
    locale::LocaleTimeItems items = Items("%d.%m.%Y", "%I:%M:%S %p");
    items.longMonthNames[9] = "";
    items.shortDayNames[0] = "Вс";
    const locale::LocaleValues values = locale::LocaleValuesFrom(items);
    // An empty string, not nullopt: the locale's answer is kept and no fallback marker takes its
    // place.
    EXPECT_EQ(values.morning, u"");
    EXPECT_EQ(values.afternoon, u"");
    // The emptied October name becomes nullopt, unlike the markers above.
    EXPECT_EQ(values.longMonthNames[9], std::nullopt);
    // The name beside it is set, and is converted from UTF-8 unchanged.
    EXPECT_EQ(values.shortDayNames[0], u"Вс");
    // The hour 14 is written as 02 with nothing after the seconds: the empty marker must not leave
    // its blank before ".jpeg".
    EXPECT_EQ(base::ToUtf8(capture::ShotFileName(kAfternoon, capture::FormatSettingsFrom(values))),
              "28.10.2012.02.05.09.jpeg");
}

}  // namespace
