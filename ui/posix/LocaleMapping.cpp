#include "ui/posix/LocaleMapping.h"

#include <algorithm>
#include <cstddef>
#include <string_view>
#include <variant>
#include <vector>

#include "base/Text.h"

namespace ui {

namespace {

struct Conversion {
    char flag;  // '\0', or the glibc padding flag: '-' none, '_' blanks, '0' zeros
    char letter;
};

using Piece = std::variant<std::string, Conversion>;  // literal text or a conversion

// nullopt for what no picture can say: a field width, a case flag, a lone '%' at the end.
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

struct DatePiece {
    bool field;
    std::u16string text;  // the picture of a field, or the literal text
};

bool Unpadded(char flag) { return flag == '-' || flag == '_'; }

// The date as pictures and literals; nullopt for a conversion no picture has.
std::optional<std::vector<DatePiece>> DatePieces(std::string_view format) {
    const auto pieces = Split(format);
    if (!pieces) return std::nullopt;
    std::vector<DatePiece> out;
    const auto field = [&out](std::u16string_view picture) {
        out.push_back({true, std::u16string(picture)});
    };
    const auto literal = [&out](std::u16string_view text) {
        if (!out.empty() && !out.back().field) {
            out.back().text += text;
        } else {
            out.push_back({false, std::u16string(text)});
        }
    };
    for (const Piece& piece : *pieces) {
        if (const auto* text = std::get_if<std::string>(&piece)) {
            literal(base::FromUtf8(*text));
            continue;
        }
        const auto [flag, letter] = std::get<Conversion>(piece);
        switch (letter) {
            case 'd': field(Unpadded(flag) ? u"d" : u"dd"); break;
            case 'e': field(flag == '0' ? u"dd" : u"d"); break;
            case 'm': field(Unpadded(flag) ? u"M" : u"MM"); break;
            case 'Y': field(u"yyyy"); break;
            case 'y': field(Unpadded(flag) ? u"y" : u"yy"); break;
            case 'b':
            case 'h': field(u"MMM"); break;
            case 'B': field(u"MMMM"); break;
            case 'a': field(u"ddd"); break;
            case 'A': field(u"dddd"); break;
            case 'D':
                field(u"MM");
                literal(u"/");
                field(u"dd");
                literal(u"/");
                field(u"yy");
                break;
            case 'F':
                field(u"yyyy");
                literal(u"-");
                field(u"MM");
                literal(u"-");
                field(u"dd");
                break;
            case '%': literal(u"%"); break;
            case 'n': literal(u"\n"); break;
            case 't': literal(u"\t"); break;
            default: return std::nullopt;
        }
    }
    if (std::none_of(out.begin(), out.end(), [](const DatePiece& p) { return p.field; })) {
        return std::nullopt;
    }
    // Two fields of one letter side by side would read as one longer field.
    for (std::size_t i = 1; i < out.size(); ++i) {
        if (out[i - 1].field && out[i].field && out[i - 1].text.back() == out[i].text.front()) {
            return std::nullopt;
        }
    }
    return out;
}

// Like LOCALE_SDATE: what stands between the first two fields, when it is one character.
std::optional<std::u16string> SeparatorOf(const std::vector<DatePiece>& pieces) {
    std::size_t first = 0;
    while (first < pieces.size() && !pieces[first].field) ++first;
    if (first + 2 < pieces.size() && !pieces[first + 1].field && pieces[first + 2].field &&
        pieces[first + 1].text.size() == 1) {
        return pieces[first + 1].text;
    }
    return std::nullopt;
}

bool IsAsciiLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

// Literal text is quoted where a picture would read it: letters, quotes, and a '/' that is not
// the separator (an unquoted '/' stands for the separator).
std::u16string PictureOf(const std::vector<DatePiece>& pieces,
                         const std::optional<std::u16string>& separator) {
    const bool slashIsSeparator = separator == u"/";
    std::u16string picture;
    for (const DatePiece& piece : pieces) {
        bool quote = false;
        for (const char16_t c : piece.text) {
            quote = quote || IsAsciiLetter(c) || c == u'\'' || (c == u'/' && !slashIsSeparator);
        }
        if (piece.field || !quote) {
            picture += piece.text;
            continue;
        }
        picture += u'\'';
        for (const char16_t c : piece.text) {
            picture += c == u'\'' ? u"''" : std::u16string(1, c);
        }
        picture += u'\'';
    }
    return picture;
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

std::optional<std::u16string> Flag(bool on) { return on ? u"1" : u"0"; }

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
    if (const auto date = DatePieces(items.dateFormat)) {
        values.dateSeparator = SeparatorOf(*date);
        values.shortDate = PictureOf(*date, values.dateSeparator);
    }
    if (const auto clock = ClockOf(items.timeFormat, items.twelveHourFormat)) {
        values.timeFormat = Flag(!clock->twelveHour);
        values.leadingZero = Flag(clock->leadingZero);
        values.markPosition = Flag(clock->markerFirst);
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

}  // namespace ui
