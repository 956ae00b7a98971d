// Windows' short date pictures, read into the date pattern and written as a shot's name writes
// them.
#include "ui/locale/DatePicture.h"

#include <gtest/gtest.h>

#include <string>

#include "capture/FormatSettings.h"
#include "capture/ShotFileName.h"

namespace locale {
namespace {

using namespace date;

// A 24-hour locale with Russian names for the month and the day the name cases show: October, a
// Sunday.
capture::FormatSettings RussianWith(std::u16string_view picture, char16_t separator = u'.') {
    // The two arguments are all that vary between cases. Everything else is fixed, so a difference
    // in the file name can come only from the picture or the separator.
    LocaleValues values;
    values.shortDate = DatePatternFrom(picture);
    values.dateSeparator = separator;
    values.hourLeadingZero = true;
    values.twelveHour = false;
    // The name arrays count from zero, so index 9 is October and day index 0 is Sunday. Only these
    // four names are set, so a picture with name fields has to be tested on a Sunday in October,
    // such as 28 October 2012.
    values.shortMonthNames[9] = u"окт";
    values.longMonthNames[9] = u"Октябрь";
    values.shortDayNames[0] = u"Вс";
    values.longDayNames[0] = u"воскресенье";
    return capture::FormatSettingsFrom(values);
}

// The time is the same for each date, which lets the cases share one suffix, ".14.05.09.jpeg". The
// 987 milliseconds must not show up in it.
base::ClockReading At(int year, int month, int day) { return {year, month, day, 14, 5, 9, 987}; }

struct PictureCase {
    const char* what;
    std::u16string picture;
    int year, month, day;
    // Only the date part: the loop appends the time and the extension.
    std::u16string expectedDate;
};

TEST(DatePicture, WritesTheDateAsThePictureSays) {
    // 5 March 2009 has a one-digit day, month and year of century, so a missing or extra zero
    // shows. The year 2000 leaves 0 as its year of century, which "y" writes as "0" and "yy" as
    // "00". Dropping the era keeps the blanks around it, hence " 2012 ".
    const PictureCase cases[] = {
        {"day and month without zero, two-digit year", u"d.M.yy", 2009, 3, 5, u"5.3.09"},
        {"day and month with zero", u"dd.MM.yyyy", 2009, 3, 5, u"05.03.2009"},
        {"one-letter year has no zero", u"y", 2009, 3, 5, u"9"},
        {"one-letter year in a round year", u"y", 2000, 3, 5, u"0"},
        {"two-letter year in a round year", u"yy", 2000, 3, 5, u"00"},
        {"three-letter year is the full year", u"yyy", 2009, 3, 5, u"2009"},
        {"five-letter year is zero-padded", u"yyyyy", 2009, 3, 5, u"02009"},
        {"short and long month names", u"MMM MMMM", 2012, 10, 28, u"окт Октябрь"},
        {"short and long day names", u"ddd dddd", 2012, 10, 28, u"Вс воскресенье"},
        {"more than four letters is still the long name", u"ddddd MMMMM", 2012, 10, 28,
         u"воскресенье Октябрь"},
        {"era is left out", u"gg yyyy g", 2012, 10, 28, u" 2012 "},
        {"slash is the date separator", u"yyyy/MM/dd", 2012, 10, 28, u"2012.10.28"},
        {"other characters stand for themselves", u"yyyy-MM-dd, h", 2012, 10, 28, u"2012-10-28, h"},
        {"quoted text is literal", u"'Снимок dd MM yy' d", 2012, 10, 28, u"Снимок dd MM yy 28"},
        {"two quotes inside quotes are one quote", u"'it''s' d", 2012, 10, 28, u"it's 28"},
        {"an unclosed quote runs to the end", u"d 'MM", 2012, 10, 28, u"28 MM"},
        {"an empty picture writes no date", u"", 2012, 10, 28, u""},
    };
    for (const PictureCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The dot before the time does not depend on the date, so the empty picture gives
        // ".14.05.09.jpeg".
        EXPECT_EQ(capture::ShotFileName(At(c.year, c.month, c.day), RussianWith(c.picture)),
                  c.expectedDate + u".14.05.09.jpeg");
    }
}

// With '-' as the separator the two bare slashes give "28-10-2012". The quoted one turns into a
// dot next to the dot before the time, hence "..".
TEST(DatePicture, DateSeparatorStandsForEverySlash) {
    // The quoted slash is literal and then, as a forbidden character, becomes a dot.
    EXPECT_EQ(capture::ShotFileName(At(2012, 10, 28), RussianWith(u"dd/MM/yyyy '/'", u'-')),
              u"28-10-2012 ..14.05.09.jpeg");
}

TEST(DatePicture, ReadsFieldsSeparatorsAndText) {
    // Each slash is an element of its own, even when two stand together. Quoted and bare text that
    // touch are joined, so the blank, 'at' and the blank make one Text.
    EXPECT_EQ(
        DatePatternFrom(u"dd//M 'at' yy"),
        (DatePattern{Day{2}, Separator{}, Separator{}, Month{1}, Text{u" at "}, YearOfCentury{2}}));
    // The era leaves no element, so the blanks on its two sides meet in one Text of two blanks.
    EXPECT_EQ(DatePatternFrom(u"dddd, MMMM g yyy"),
              (DatePattern{Weekday{true}, Text{u", "}, MonthName{true}, Text{u"  "}, Year{4}}));
}

// LOCALE_SDATE: only one character can stand for the picture's slash.
TEST(DatePicture, SeparatorIsOneCharacterOrNone) {
    EXPECT_EQ(DateSeparatorFrom(u"-"), u'-');
    EXPECT_EQ(DateSeparatorFrom(u""), std::nullopt);
    // A longer string is not cut down to its first character; it counts as no separator at all.
    EXPECT_EQ(DateSeparatorFrom(u". "), std::nullopt);
}

}  // namespace
}  // namespace locale
