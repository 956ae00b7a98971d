// The C library's locale items, mapped to the items the file name is made from: real glibc
// strings of a few locales, and hand-made patterns for each conversion a picture can say.
#include "ui/posix/LocaleMapping.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "base/Text.h"
#include "capture/FormatSettings.h"
#include "capture/ShotFileName.h"

namespace {

// Index 0 is January while a clock reading counts months from 1, so month 3 takes index 2: the
// "Mar" inside "Marren" in the eu_ES case.
const std::array<std::string, 12> kShortMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                  "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const std::array<std::string, 12> kLongMonths = {"January",   "February", "March",    "April",
                                                 "May",       "June",     "July",     "August",
                                                 "September", "October",  "November", "December"};
// Sunday comes first, as in the C library's own list, so Monday 5 March 2012 takes index 1.
const std::array<std::string, 7> kShortDays = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const std::array<std::string, 7> kLongDays = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                              "Thursday", "Friday", "Saturday"};

// Every case shares the English names, so only the formats and markers differ. A case that leaves
// out the last three arguments has an empty 12-hour format and empty markers.
ui::LocaleTimeItems Items(const char* date, const char* time, const char* twelveHour = "",
                          const char* morning = "", const char* afternoon = "") {
    // The values go in by position: two strings swapped here would still compile and feed a format
    // to the wrong item.
    return {date,         time,        twelveHour, morning,  afternoon,
            kShortMonths, kLongMonths, kShortDays, kLongDays};
}

// Hour 14 tells the two clocks apart, as 14 or as 02 with the afternoon marker, and day 28 cannot
// be mistaken for a month.
constexpr base::ClockReading kAfternoon = {2012, 10, 28, 14, 5, 9, 0};  // a Sunday
// Every field after the year has one digit, so padding shows: %d gives 05 where %e and %-d give 5.
constexpr base::ClockReading kMorning = {2012, 3, 5, 9, 5, 7, 0};       // a Monday, all small

// One locale's items with the result expected at both stages: the date picture and separator taken
// from the items, and the file name finally built from them.
struct MappingCase {
    const char* what;
    ui::LocaleTimeItems items;
    base::ClockReading clock;
    std::u16string fileName;
    // No value means the mapping found nothing it can express. Without a picture the name gets the
    // fallback date, 3.5.12 for kMorning; without a separator alone the picture still holds, as in
    // "05. 03. 2012".
    std::optional<std::u16string> shortDate, separator;
};

// Each case runs the whole way from C library formats to a file name. Slashes and colons come out
// as dots there: 10/28/2012 and 02:05:09 PM give "10.28.2012.02.05.09 PM.jpeg", while the dashes
// of 2012-03-05 stay. The separator expected is the text between the first two date fields,
// provided it is a single character: "年" for ja_JP, none for the ", " of eu_ES.
TEST(LocaleMapping, FileNamesFromGlibcFormats) {
    const MappingCase cases[] = {
        // Real strings, as `locale -k LC_TIME` gives them.
        {"ru_RU", Items("%d.%m.%Y", "%T"), kAfternoon, u"28.10.2012.14.05.09.jpeg", u"dd.MM.yyyy",
         u"."},
        {"en_US", Items("%m/%d/%Y", "%r", "%I:%M:%S %p", "AM", "PM"), kAfternoon,
         u"10.28.2012.02.05.09 PM.jpeg", u"MM/dd/yyyy", u"/"},
        {"fi_FI", Items("%d.%m.%Y", "%H.%M.%S"), kMorning, u"05.03.2012.09.05.07.jpeg",
         u"dd.MM.yyyy", u"."},
        {"de_DE", Items("%d.%m.%Y", "%T"), kMorning, u"05.03.2012.09.05.07.jpeg", u"dd.MM.yyyy",
         u"."},
        {"ja_JP", Items("%Y年%m月%d日", "%H時%M分%S秒", "%p%I時%M分%S秒", "午前", "午後"),
         kAfternoon, u"2012年10月28日.14.05.09.jpeg", u"yyyy年MM月dd日", u"年"},
        {"eu_ES: letters in the date are quoted", Items("%a, %Y.eko %bren %da", "%T"), kMorning,
         u"Mon, 2012.eko Marren 05a.09.05.07.jpeg", u"ddd, yyyy'.eko 'MMM'ren 'dd'a'",
         std::nullopt},
        {"en_US's 12-hour clock with %Z before the hour",
         Items("%m/%d/%Y", "%Z %I:%M:%S %p", "", "AM", "PM"), kMorning,
         u"03.05.2012.09.05.07 AM.jpeg", u"MM/dd/yyyy", u"/"},
        // Hand-made: one conversion each.
        {"%e and %k: blank-padded, so no zero", Items("%e.%m.%Y", "%k:%M:%S"), kMorning,
         u"5.03.2012.9.05.07.jpeg", u"d.MM.yyyy", u"."},
        {"glibc's no-padding flag", Items("%-d/%-m/%y", "%-H:%M:%S"), kMorning,
         u"5.3.12.9.05.07.jpeg", u"d/M/yy", u"/"},
        {"%l: 12-hour without zero", Items("%d.%m.%Y", "%l:%M:%S %p", "", "AM", "PM"), kMorning,
         u"05.03.2012.9.05.07 AM.jpeg", u"dd.MM.yyyy", u"."},
        {"the marker before the hour, through %r",
         Items("%Y-%m-%d", "%r", "%p %I:%M:%S", "AM", "PM"), kMorning,
         u"2012-03-05.AM 09.05.07.jpeg", u"yyyy-MM-dd", u"-"},
        {"names", Items("%A %d %B %Y", "%T"), kMorning, u"Monday 05 March 2012.09.05.07.jpeg",
         u"dddd dd MMMM yyyy", u" "},
        {"%D and %F", Items("%D", "%R"), kMorning, u"03.05.12.09.05.07.jpeg", u"MM/dd/yy", u"/"},
        {"%F", Items("%F", "%T"), kMorning, u"2012-03-05.09.05.07.jpeg", u"yyyy-MM-dd", u"-"},
        {"a quote and a percent sign", Items("%d'%m%%%y", "%T"), kMorning,
         u"05'03%12.09.05.07.jpeg", u"dd''''MM%yy", u"'"},
        {"a slash that is not the separator is quoted", Items("%d.%m/%Y", "%T"), kMorning,
         u"05.03.2012.09.05.07.jpeg", u"dd.MM'/'yyyy", u"."},
        {"a separator of two characters is none", Items("%d. %m. %Y", "%T"), kMorning,
         u"05. 03. 2012.09.05.07.jpeg", u"dd. MM. yyyy", std::nullopt},
        {"the century has no picture: the fallback date", Items("%C%y-%m-%d", "%T"), kMorning,
         u"3.5.12.09.05.07.jpeg", std::nullopt, std::nullopt},
        {"no hour field: the fallback clock", Items("%d.%m.%Y", "%M:%S"), kMorning,
         u"05.03.2012.9.05.07.jpeg", u"dd.MM.yyyy", u"."},
    };
    for (const MappingCase& c : cases) {
        SCOPED_TRACE(c.what);
        const ui::LocaleValues values = ui::LocaleValuesFrom(c.items);
        // The intermediate values are checked before the name, so a failure tells a wrong mapping
        // from a wrong use of it; the remaining cases still run.
        EXPECT_EQ(values.shortDate, c.shortDate);
        EXPECT_EQ(values.dateSeparator, c.separator);
        // Compared as UTF-8, which a failure prints as text.
        EXPECT_EQ(base::ToUtf8(capture::ShotFileName(c.clock, capture::FormatSettingsFrom(values))),
                  base::ToUtf8(c.fileName));
    }
}

// An empty marker is the locale saying "none"; an empty name is a name it does not give.
TEST(LocaleMapping, EmptyMarkersStayEmptyEmptyNamesFallBack) {
    // The format asks for a marker with %p, but both markers are left at the empty default.
    ui::LocaleTimeItems items = Items("%d.%m.%Y", "%I:%M:%S %p");
    // Index 9 is October, the month of kAfternoon; the date format is numeric, so the missing name
    // does not touch the file name below.
    items.longMonthNames[9] = "";
    // A name outside ASCII, to show that it arrives as UTF-16 text and not byte by byte.
    items.shortDayNames[0] = "Вс";
    const ui::LocaleValues values = ui::LocaleValuesFrom(items);
    EXPECT_EQ(values.morning, u"");
    EXPECT_EQ(values.afternoon, u"");
    // An absent value, unlike the empty markers above, which are kept as empty text.
    EXPECT_EQ(values.longMonthNames[9], std::nullopt);
    EXPECT_EQ(values.shortDayNames[0], u"Вс");
    // The clock still counts to twelve, so 14 becomes 02, and the space before the empty marker
    // leaves no trace ahead of the extension.
    EXPECT_EQ(base::ToUtf8(capture::ShotFileName(kAfternoon, capture::FormatSettingsFrom(values))),
              "28.10.2012.02.05.09.jpeg");
}

}  // namespace
