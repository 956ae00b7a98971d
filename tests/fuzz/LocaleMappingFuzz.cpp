// The C library's date and time items of any locale, however odd, turned into a file name.
// Input: the items separated by NUL bytes, in the order of LocaleTimeItems (D_FMT, T_FMT,
// T_FMT_AMPM, AM, PM, then the month and day names); missing ones are empty.
// Properties, for a morning, an afternoon, midnight and noon:
// - the name holds no character a file name forbids and ends in ".jpeg";
// - it ends in the time the settings say, the minutes and seconds two whole digits;
// - a date pattern the mapping gives writes the date exactly as strftime writes the format in the
//   C locale (the pattern knows no blank padding and no alternative digits, as the mapping says).

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "base/Text.h"
#include "capture/FormatSettings.h"
#include "capture/ShotFileName.h"
#include "tests/fuzz/FuzzCheck.h"
#include "ui/locale/LocaleMapping.h"

namespace {

[[noreturn]] void Fail(const char* property, const std::u16string& name) {
    std::fprintf(stderr, "name: %s\n", base::ToUtf8(name).c_str());
    fuzz::Fail(property);
}

// Far longer than any locale's item; a longer one only slows the search.
constexpr std::size_t kMaxItem = 256;

locale::LocaleTimeItems ItemsFrom(std::string_view input) {
    std::vector<std::string> fields;
    while (!input.empty() && fields.size() < 5 + 12 + 12 + 7 + 7) {
        const std::size_t end = std::min(input.find('\0'), input.size());
        fields.emplace_back(input.substr(0, std::min(end, kMaxItem)));
        input.remove_prefix(std::min(end + 1, input.size()));
    }
    fields.resize(5 + 12 + 12 + 7 + 7);
    locale::LocaleTimeItems items;
    auto next = fields.begin();
    for (std::string* item : {&items.dateFormat, &items.timeFormat, &items.twelveHourFormat,
                              &items.morning, &items.afternoon}) {
        *item = *next++;
    }
    for (auto& names : {&items.shortMonthNames, &items.longMonthNames}) {
        for (std::string& name : *names) name = *next++;
    }
    for (auto& names : {&items.shortDayNames, &items.longDayNames}) {
        for (std::string& name : *names) name = *next++;
    }
    return items;
}

bool Forbidden(char16_t c) {
    return c < 0x20 || std::u16string_view(u"<>:\"/\\|?*").find(c) != std::u16string_view::npos;
}

std::u16string Cleaned(std::u16string text) {
    for (char16_t& c : text) {
        if (Forbidden(c)) c = u'.';
    }
    return text;
}

std::u16string TwoDigits(int value) {
    return {static_cast<char16_t>(u'0' + value / 10), static_cast<char16_t>(u'0' + value % 10)};
}

// What ShotFileName puts after the date: the hour as the settings say, then whole minutes and
// seconds, the marker before or after.
std::u16string TimeTail(const base::ClockReading& clock, const capture::FormatSettings& settings) {
    int hour = clock.hour;
    if (settings.twelveHour) hour = hour % 12 == 0 ? 12 : hour % 12;
    std::u16string time = hour < 10 && settings.hourLeadingZero ? u"0" : u"";
    time += base::FromUtf8(std::to_string(hour)) + u"." + TwoDigits(clock.minute) + u"." +
            TwoDigits(clock.second);
    const std::u16string& marker = clock.hour < 12 ? settings.morning : settings.afternoon;
    if (settings.twelveHour && !marker.empty()) {
        time = settings.markerFirst ? marker + u" " + time : time + u" " + marker;
    }
    return Cleaned(u"." + time + u".jpeg");
}

// The format as strftime should read it to write what the pattern writes: blank padding becomes
// none (the pattern has no blanks), and %E / %O are dropped (the mapping writes the plain fields).
// Empty when the format holds an item whose C library output the pattern cannot match.
std::string Reference(std::string_view format) {
    std::string out;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') {
            out += format[i];
            continue;
        }
        out += '%';
        if (++i >= format.size()) return {};
        char flag = format[i];
        if (flag == '-' || flag == '_' || flag == '0') {
            ++i;
        } else {
            flag = '\0';
        }
        if (i < format.size() && (format[i] == 'E' || format[i] == 'O')) ++i;
        if (i >= format.size()) return {};
        const char letter = format[i];
        // %e pads with a blank unless told otherwise; "d" is its unpadded form.
        if (flag == '_' || (letter == 'e' && flag != '0')) flag = '-';
        if (flag != '\0') out += flag;
        out += letter;
    }
    return out;
}

std::u16string Strftime(const std::string& format, const base::ClockReading& clock) {
    std::tm tm{};
    tm.tm_year = clock.year - 1900;
    tm.tm_mon = clock.month - 1;
    tm.tm_mday = clock.day;
    tm.tm_hour = clock.hour;
    tm.tm_min = clock.minute;
    tm.tm_sec = clock.second;
    tm.tm_isdst = -1;
    std::tm normal = tm;
    timegm(&normal);  // the weekday
    tm.tm_wday = normal.tm_wday;
    tm.tm_yday = normal.tm_yday;
    std::vector<char> buffer(format.size() * 16 + 64);
    const std::size_t length = strftime(buffer.data(), buffer.size(), format.c_str(), &tm);
    return base::FromUtf8(std::string_view(buffer.data(), length));
}

constexpr base::ClockReading kClocks[] = {
    {2012, 10, 28, 14, 5, 9, 0},   // a Sunday afternoon
    {2012, 3, 5, 9, 5, 7, 0},      // a Monday morning, every field one digit
    {2009, 12, 31, 0, 59, 58, 0},  // midnight
    {2024, 2, 29, 12, 0, 0, 0},    // noon
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const locale::LocaleTimeItems items =
        ItemsFrom(std::string_view(reinterpret_cast<const char*>(data), size));
    const locale::LocaleValues values = locale::LocaleValuesFrom(items);
    const capture::FormatSettings settings = capture::FormatSettingsFrom(values);

    // The same pattern with the C locale's names, to be compared with strftime's.
    locale::LocaleValues plain = values;
    for (auto* names : {&plain.shortMonthNames, &plain.longMonthNames}) names->fill(std::nullopt);
    for (auto* names : {&plain.shortDayNames, &plain.longDayNames}) names->fill(std::nullopt);
    const capture::FormatSettings plainSettings = capture::FormatSettingsFrom(plain);
    // Invalid UTF-8 is replaced piece by piece in the mapping, whole in strftime's output.
    const bool comparable = values.shortDate && !Reference(items.dateFormat).empty() &&
                            base::ToUtf8(base::FromUtf8(items.dateFormat)) == items.dateFormat;

    for (const base::ClockReading& clock : kClocks) {
        const std::u16string name = capture::ShotFileName(clock, settings);
        for (const char16_t c : name) {
            if (Forbidden(c)) Fail("no forbidden character", name);
        }
        const std::u16string tail = TimeTail(clock, settings);
        if (!name.ends_with(tail)) Fail("ends in the whole time and \".jpeg\"", name);

        if (comparable) {
            const std::u16string plainName = capture::ShotFileName(clock, plainSettings);
            const std::u16string expected = Cleaned(Strftime(Reference(items.dateFormat), clock)) +
                                            TimeTail(clock, plainSettings);
            if (plainName != expected) {
                Fail(("the date pattern writes what strftime writes: " + base::ToUtf8(expected) +
                      " from " + items.dateFormat)
                         .c_str(),
                     plainName);
            }
        }
    }
    return 0;
}
