#include "ui/locale/LocaleMapping.h"

#include <algorithm>
#include <cstddef>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "base/Text.h"

namespace locale {

namespace {

struct Conversion {
    char flag;  // '\0', or the glibc padding flag: '-' none, '_' blanks, '0' zeros
    char letter;
};

using Piece = std::variant<std::string, Conversion>;  // literal text or a conversion

// nullopt for what no date element can say: a field width, a case flag, a lone '%' at the end.
std::optional<std::vector<Piece>> Split(std::string_view format) {
    std::vector<Piece> pieces;
    std::size_t i = 0;
    while (i < format.size()) {
        if (format[i] != '%') {
            const std::size_t end = std::min(format.find('%', i), format.size());
            pieces.emplace_back(std::string(format.substr(i, end - i)));
            i = end;
            continue;
        }
        ++i;
        char flag = '\0';
        if (i < format.size() && (format[i] == '-' || format[i] == '_' || format[i] == '0')) {
            flag = format[i++];
        }
        if (i < format.size() && (format[i] == 'E' || format[i] == 'O')) ++i;
        if (i >= format.size()) return std::nullopt;
        const char letter = format[i++];
        if (letter == '^' || letter == '#' || (letter >= '1' && letter <= '9')) return std::nullopt;
        pieces.emplace_back(Conversion{flag, letter});
    }
    return pieces;
}

bool Unpadded(char flag) { return flag == '-' || flag == '_'; }

std::size_t Digits(bool padded) { return padded ? 2 : 1; }

// The letter Windows writes a field's picture with: what tells whether two fields side by side
// could be said there at all.
char16_t PictureLetter(const DateElement& element) {
    if (std::holds_alternative<date::Day>(element) ||
        std::holds_alternative<date::Weekday>(element)) {
        return u'd';
    }
    if (std::holds_alternative<date::Month>(element) ||
        std::holds_alternative<date::MonthName>(element)) {
        return u'M';
    }
    if (std::holds_alternative<date::YearOfCentury>(element) ||
        std::holds_alternative<date::Year>(element)) {
        return u'y';
    }
    return u'\0';
}

bool IsField(const DateElement& element) { return PictureLetter(element) != u'\0'; }

// nullopt for a conversion the pattern has no element for.
std::optional<DatePattern> DatePatternOf(std::string_view format) {
    const auto pieces = Split(format);
    if (!pieces) return std::nullopt;
    using namespace date;
    DatePattern out;
    for (const Piece& piece : *pieces) {
        if (const auto* text = std::get_if<std::string>(&piece)) {
            AddText(out, base::FromUtf8(*text));
            continue;
        }
        const auto [flag, letter] = std::get<Conversion>(piece);
        switch (letter) {
            case 'd': out.emplace_back(Day{Digits(!Unpadded(flag))}); break;
            case 'e': out.emplace_back(Day{Digits(flag == '0')}); break;
            case 'm': out.emplace_back(Month{Digits(!Unpadded(flag))}); break;
            case 'Y': out.emplace_back(Year{4}); break;
            case 'y': out.emplace_back(YearOfCentury{Digits(!Unpadded(flag))}); break;
            case 'b':
            case 'h': out.emplace_back(MonthName{false}); break;
            case 'B': out.emplace_back(MonthName{true}); break;
            case 'a': out.emplace_back(Weekday{false}); break;
            case 'A': out.emplace_back(Weekday{true}); break;
            case 'D':
                out.insert(out.end(), {Month{2}, Text{u"/"}, Day{2}, Text{u"/"}, YearOfCentury{2}});
                break;
            case 'F':
                out.insert(out.end(), {Year{4}, Text{u"-"}, Month{2}, Text{u"-"}, Day{2}});
                break;
            case '%': AddText(out, u"%"); break;
            case 'n': AddText(out, u"\n"); break;
            case 't': AddText(out, u"\t"); break;
            default: return std::nullopt;
        }
    }
    if (std::none_of(out.begin(), out.end(), IsField)) {
        return std::nullopt;
    }
    // Two fields of one letter side by side (%d%e) no Windows picture can say, as it would read
    // them as one longer field; such a format keeps the fixed fallback, the same on both systems.
    for (std::size_t i = 1; i < out.size(); ++i) {
        if (IsField(out[i]) && PictureLetter(out[i]) == PictureLetter(out[i - 1])) {
            return std::nullopt;
        }
    }
    return out;
}

// Like Windows' date separator: what stands between the first two fields, when it is one
// character.
std::optional<char16_t> SeparatorOf(const DatePattern& pattern) {
    std::size_t first = 0;
    while (first < pattern.size() && !IsField(pattern[first])) ++first;
    if (first + 2 < pattern.size() && IsField(pattern[first + 2])) {
        const auto* between = std::get_if<date::Text>(&pattern[first + 1]);
        if (between && between->text.size() == 1) return between->text.front();
    }
    return std::nullopt;
}

struct ClockKind {
    bool twelveHour;
    bool leadingZero;
    bool markerFirst;
};

// From the first hour field of the time format; %r is the locale's 12-hour format.
std::optional<ClockKind> ClockOf(std::string_view format, std::string_view twelveHourFormat) {
    const auto pieces = Split(format);
    if (!pieces) return std::nullopt;
    bool markerSeen = false;
    for (const Piece& piece : *pieces) {
        const auto* conversion = std::get_if<Conversion>(&piece);
        if (!conversion) continue;
        const char flag = conversion->flag;
        switch (conversion->letter) {
            case 'H':
            case 'T':
            case 'R': return ClockKind{false, !Unpadded(flag), markerSeen};
            case 'k': return ClockKind{false, flag == '0', markerSeen};
            case 'I': return ClockKind{true, !Unpadded(flag), markerSeen};
            case 'l': return ClockKind{true, flag == '0', markerSeen};
            case 'r': {
                // Empty, or itself made of %r, it says nothing.
                if (twelveHourFormat.empty()) return std::nullopt;
                auto clock = ClockOf(twelveHourFormat, {});
                if (clock) clock->markerFirst = clock->markerFirst || markerSeen;
                return clock;
            }
            case 'p':
            case 'P': markerSeen = true; break;
            default: break;
        }
    }
    return std::nullopt;
}

template <std::size_t N>
std::array<std::optional<std::u16string>, N> Names(const std::array<std::string, N>& names) {
    std::array<std::optional<std::u16string>, N> out;
    for (std::size_t i = 0; i < N; ++i) {
        if (!names[i].empty()) out[i] = base::FromUtf8(names[i]);
    }
    return out;
}

}  // namespace

LocaleValues LocaleValuesFrom(const LocaleTimeItems& items) {
    LocaleValues values;
    if (auto date = DatePatternOf(items.dateFormat)) {
        values.dateSeparator = SeparatorOf(*date);
        values.shortDate = std::move(*date);
    }
    if (const auto clock = ClockOf(items.timeFormat, items.twelveHourFormat)) {
        values.twelveHour = clock->twelveHour;
        values.hourLeadingZero = clock->leadingZero;
        values.markerFirst = clock->markerFirst;
    }
    // An empty marker is the locale's own answer (none), not a missing one.
    values.morning = base::FromUtf8(items.morning);
    values.afternoon = base::FromUtf8(items.afternoon);
    values.shortMonthNames = Names(items.shortMonthNames);
    values.longMonthNames = Names(items.longMonthNames);
    values.shortDayNames = Names(items.shortDayNames);
    values.longDayNames = Names(items.longDayNames);
    return values;
}

}  // namespace locale
