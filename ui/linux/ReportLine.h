#pragma once
#include <string_view>

namespace ui {

// One line in the program's output, where a terminal or a journal keeps it: the title, then the
// text with its control characters escaped.
void ReportLine(std::u16string_view title, std::u16string_view text) noexcept;

}  // namespace ui
