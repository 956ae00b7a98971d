#pragma once
// A text broken into lines no wider than a box, as a message box shows it.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace ui {

// The width of a piece of text in pixels.
using MeasureText = std::function<int(std::u16string_view)>;

// Broken at the text's own line breaks, then between words; a word wider than a line is cut where
// it must be (never inside a surrogate pair). At most maxLines lines: what does not fit is left
// out and the last line kept ends in "…". Each character is measured a bounded number of times,
// whatever the text: a long unbroken path costs no more than a short sentence per character.
std::vector<std::u16string> WrapText(std::u16string_view text, const MeasureText& measure,
                                     int width, std::size_t maxLines);

}  // namespace ui
