/*
 * Builds the n-th candidate for a file name by inserting the number before the extension.
 */
#include "capture/NumberedName.h"

#include <string>

namespace capture {

std::u16string NumberedName(std::u16string_view name, int n) {
    if (n <= 1) {
        return std::u16string(name);
    }
    const std::size_t fileStart = [&] {
        const std::size_t separator = name.find_last_of(u"\\/:");
        return separator == std::u16string_view::npos ? 0 : separator + 1;
    }();
    std::size_t dot = name.rfind(u'.');
    // A dot before the file part belongs to a folder: "a.b\shot" with n = 2 becomes "a.b\shot
    // (2)".
    if (dot == std::u16string_view::npos || dot < fileStart) {
        dot = name.size();
    }
    std::u16string number = u" (";
    for (char c : std::to_string(n)) {
        number += static_cast<char16_t>(c);
    }
    number += u")";
    std::u16string numbered(name);
    numbered.insert(dot, number);
    return numbered;
}

}  // namespace capture
