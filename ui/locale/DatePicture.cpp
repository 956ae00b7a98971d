/*
 * Reads a date picture from left to right, one quoted stretch or one run of equal characters at a
 * time, and appends what each stands for to the pattern. Literals go through AddText, which merges
 * neighbours: "d 'de' MMMM" becomes Day{1}, the single text " de " and MonthName{true}.
 */
#include "ui/locale/DatePicture.h"

#include <cstddef>
#include <string>

namespace locale {

DatePattern DatePatternFrom(std::u16string_view picture) {
    DatePattern pattern;
    std::size_t i = 0;
    while (i < picture.size()) {
        const char16_t c = picture[i];
        if (c == u'\'') {
            std::u16string quoted;
            ++i;
            while (i < picture.size()) {
                if (picture[i] == u'\'') {
                    // A doubled quote is tested before a closing one, or 'o''clock' would end
                    // after the o.
                    if (i + 1 < picture.size() && picture[i + 1] == u'\'') {
                        quoted += u'\'';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                quoted += picture[i++];
            }
            AddText(pattern, quoted);
            continue;
        }
        std::size_t run = 1;
        // The run stops at the first different character, so "ddMM" gives two fields; its length
        // picks the element below.
        while (i + run < picture.size() && picture[i + run] == c) {
            ++run;
        }
        switch (c) {
            case u'd':
                if (run <= 2) {
                    pattern.emplace_back(date::Day{run});
                } else {
                    pattern.emplace_back(date::Weekday{run > 3});
                }
                break;
            case u'M':
                if (run <= 2) {
                    pattern.emplace_back(date::Month{run});
                } else {
                    pattern.emplace_back(date::MonthName{run > 3});
                }
                break;
            case u'y':
                if (run <= 2) {
                    pattern.emplace_back(date::YearOfCentury{run});
                } else {
                    // Three letters are widened to four digits, while five stay five.
                    pattern.emplace_back(date::Year{run < 4 ? 4 : run});
                }
                break;
            case u'g': break;
            // Every slash counts: "//" adds two separators.
            case u'/': pattern.insert(pattern.end(), run, date::Separator{}); break;
            default: AddText(pattern, std::u16string(run, c)); break;
        }
        i += run;
    }
    return pattern;
}

std::optional<char16_t> DateSeparatorFrom(std::u16string_view item) {
    // An empty item gives none too, which also keeps front() valid.
    if (item.size() != 1) return std::nullopt;
    return item.front();
}

}  // namespace locale
