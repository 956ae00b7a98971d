#include "ui/AppTitle.h"

namespace ui {

namespace {

// Lower case for the scripts a program name is expected in (ASCII, Latin-1, Cyrillic), without
// depending on the C library's locale; other characters stay as they are.
char16_t ToLower(char16_t c) {
    if ((c >= u'A' && c <= u'Z') || (c >= 0x00C0 && c <= 0x00DE && c != 0x00D7) ||
        (c >= 0x0410 && c <= 0x042F)) {
        return static_cast<char16_t>(c + 0x20);
    }
    if (c >= 0x0400 && c <= 0x040F) {
        return static_cast<char16_t>(c + 0x50);
    }
    return c;
}

}  // namespace

std::u16string AppTitleFromPath(std::u16string_view exePath) {
    const std::size_t separator = exePath.find_last_of(u"\\/:");
    std::u16string_view name =
        separator == std::u16string_view::npos ? exePath : exePath.substr(separator + 1);
    name = name.substr(0, name.find(u'.'));
    std::u16string title(name);
    for (std::size_t i = 1; i < title.size(); ++i) {
        title[i] = ToLower(title[i]);
    }
    return title;
}

}  // namespace ui
