#pragma once
// How a locale writes a short date: its elements in their order, the same for every system.
#include <cstddef>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace locale {

// The elements a short date is written in.
namespace date {
struct Day {  // the day of the month, zero-padded to `digits` (1 or 2)
    std::size_t digits;
    bool operator==(const Day&) const = default;
};
struct Weekday {  // the day's name
    bool full;    // "воскресенье" rather than "Вс"
    bool operator==(const Weekday&) const = default;
};
struct Month {  // the month's number, zero-padded to `digits` (1 or 2)
    std::size_t digits;
    bool operator==(const Month&) const = default;
};
struct MonthName {
    bool full;  // "Октябрь" rather than "окт"
    bool operator==(const MonthName&) const = default;
};
struct YearOfCentury {  // the year's last two digits, zero-padded to `digits` (1 or 2)
    std::size_t digits;
    bool operator==(const YearOfCentury&) const = default;
};
struct Year {  // the whole year, zero-padded to `digits` (4 or more)
    std::size_t digits;
    bool operator==(const Year&) const = default;
};
struct Separator {  // the locale's date separator
    bool operator==(const Separator&) const = default;
};
struct Text {  // written as it stands
    std::u16string text;
    bool operator==(const Text&) const = default;
};
}  // namespace date

using DateElement = std::variant<date::Day, date::Weekday, date::Month, date::MonthName,
                                 date::YearOfCentury, date::Year, date::Separator, date::Text>;
using DatePattern = std::vector<DateElement>;

// Literal text joins the text before it, so that a pattern never holds two texts side by side.
inline void AddText(DatePattern& pattern, std::u16string_view text) {
    if (text.empty()) return;
    if (!pattern.empty()) {
        if (auto* last = std::get_if<date::Text>(&pattern.back())) {
            last->text += text;
            return;
        }
    }
    pattern.emplace_back(date::Text{std::u16string(text)});
}

}  // namespace locale
