// Windows' locale items as the system gives them, read as the Windows backend reads them (the
// short date picture, the separator, the digits of the clock's items), through to ShotFileName:
// for any locale (every item present or not, any text: Cyrillic, quotes, characters file names
// forbid, lone surrogates) and any reading the clock can give. Properties:
// - no character of the name is one Windows file names forbid (< > : " / \ | ? * or below U+0020);
// - the name is D "." T ".jpeg", where T is the time on the locale's clock: H "." MM "." SS with
//   the two-digit minute and second of the reading, H the hour (1-12 on a 12-hour clock, two
//   digits when the locale wants a leading zero), and the AM/PM marker, when the 12-hour locale
//   has a non-empty one, before H or after SS with one blank between (with the marker's forbidden
//   characters made dots, as everywhere in the name). The date D is not checked beyond that;
// - with the picture "dddd", the day is the reading's weekday, found here by Zeller's congruence.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/Clock.h"
#include "capture/FormatSettings.h"
#include "capture/ShotFileName.h"
#include "tests/fuzz/FuzzCheck.h"
#include "ui/locale/DatePicture.h"
#include "ui/locale/Locale.h"

namespace {

bool Forbidden(char16_t c) {
    return c < 0x20 || c == u'<' || c == u'>' || c == u':' || c == u'"' || c == u'/' ||
           c == u'\\' || c == u'|' || c == u'?' || c == u'*';
}

std::u16string Text(FuzzedDataProvider& input) {
    return fuzz::TextFrom(input.ConsumeRandomLengthString(40));
}

// The numeric items are mostly "0" or "1"; anything else sometimes.
std::optional<std::u16string> Item(FuzzedDataProvider& input, bool numeric) {
    if (!input.ConsumeBool()) {
        return std::nullopt;
    }
    if (numeric && input.ConsumeBool()) {
        return input.ConsumeBool() ? u"1" : u"0";
    }
    return Text(input);
}

// As Windows writes its numeric items: "0" is off, any other digit on.
std::optional<bool> On(const std::optional<std::u16string>& item) {
    if (!item) return std::nullopt;
    return *item != u"0";
}

locale::LocaleValues Values(FuzzedDataProvider& input) {
    locale::LocaleValues values;
    if (const auto picture = Item(input, false))
        values.shortDate = locale::DatePatternFrom(*picture);
    if (const auto separator = Item(input, false)) {
        values.dateSeparator = locale::DateSeparatorFrom(*separator);
    }
    values.hourLeadingZero = On(Item(input, true));
    if (const auto twentyFourHour = On(Item(input, true))) values.twelveHour = !*twentyFourHour;
    values.markerFirst = On(Item(input, true));
    values.morning = Item(input, false);
    values.afternoon = Item(input, false);
    for (auto* names : {&values.shortMonthNames, &values.longMonthNames}) {
        for (auto& name : *names) {
            name = Item(input, false);
        }
    }
    for (auto* names : {&values.shortDayNames, &values.longDayNames}) {
        for (auto& name : *names) {
            name = Item(input, false);
        }
    }
    return values;
}

// A reading from years 1 to 30827 (the widest the platforms' clocks give), a day the month has,
// and a leap second's 60.
base::ClockReading Reading(FuzzedDataProvider& input) {
    base::ClockReading reading{};
    reading.year = input.ConsumeIntegralInRange(1, 30827);
    reading.month = input.ConsumeIntegralInRange(1, 12);
    const bool leap = reading.year % 4 == 0 && (reading.year % 100 != 0 || reading.year % 400 == 0);
    const int days[] = {31, leap ? 29 : 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    reading.day = input.ConsumeIntegralInRange(1, days[reading.month - 1]);
    reading.hour = input.ConsumeIntegralInRange(0, 23);
    reading.minute = input.ConsumeIntegralInRange(0, 59);
    reading.second = input.ConsumeIntegralInRange(0, 60);
    reading.millisecond = input.ConsumeIntegralInRange(0, 999);
    return reading;
}

// 0 = Sunday.
int Weekday(const base::ClockReading& reading) {
    const int month = reading.month < 3 ? reading.month + 12 : reading.month;
    const int year = reading.month < 3 ? reading.year - 1 : reading.year;
    const int saturdayFirst = (reading.day + 13 * (month + 1) / 5 + year % 100 + year % 100 / 4 +
                               year / 100 / 4 + 5 * (year / 100)) %
                              7;
    return (saturdayFirst + 6) % 7;
}

std::u16string TwoDigits(int value) {
    return {static_cast<char16_t>(u'0' + value / 10), static_cast<char16_t>(u'0' + value % 10)};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const base::ClockReading reading = Reading(input);
    const capture::FormatSettings settings = capture::FormatSettingsFrom(Values(input));
    const std::u16string name = capture::ShotFileName(reading, settings);

    for (const char16_t c : name) {
        fuzz::Require(!Forbidden(c), "no character file names forbid");
    }

    std::u16string hour;
    int hourValue = reading.hour;
    if (settings.twelveHour) {
        hourValue = hourValue % 12 == 0 ? 12 : hourValue % 12;
    }
    if (hourValue >= 10 || settings.hourLeadingZero) {
        hour = TwoDigits(hourValue);
    } else {
        hour = static_cast<char16_t>(u'0' + hourValue);
    }
    std::u16string time =
        hour + u"." + TwoDigits(reading.minute) + u"." + TwoDigits(reading.second);
    if (settings.twelveHour) {
        std::u16string marker = reading.hour < 12 ? settings.morning : settings.afternoon;
        for (char16_t& c : marker) {
            c = Forbidden(c) ? u'.' : c;
        }
        if (!marker.empty()) {
            time = settings.markerFirst ? marker + u" " + time : time + u" " + marker;
        }
    }
    const std::u16string tail = u"." + time + u".jpeg";
    fuzz::Require(std::u16string_view(name).ends_with(tail),
                  "the name ends with the whole time and \".jpeg\"");

    capture::FormatSettings dayOnly = settings;
    dayOnly.shortDatePattern = locale::DatePatternFrom(u"dddd");
    dayOnly.longDayNames = {u"0", u"1", u"2", u"3", u"4", u"5", u"6"};
    fuzz::Require(capture::ShotFileName(reading, dayOnly).front() == u'0' + Weekday(reading),
                  "the day name is the reading's weekday");
    return 0;
}
