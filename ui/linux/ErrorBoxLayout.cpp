/*
 * Works out the error box's geometry from measured text and holds the program in a modal loop
 * while the box is up. LayOutErrorBox wraps the text first, since the width, the button's place
 * and the height all follow from the lines. RunModal keeps a count that ModalRunning reads.
 */
#include "ui/linux/ErrorBoxLayout.h"

#include <algorithm>

#include "ui/LayoutScale.h"
#include "ui/posix/EventLoop.h"

namespace ui {

namespace {

// The box's design, in pixels at 96 dpi, as Windows lays out its message box.
constexpr int kMargin = 12, kIcon = 32, kGap = 10, kButtonWidth = 75, kButtonHeight = 23;
constexpr int kMaxTextWidth = 420;
// Room kept on the screen for the desktop's frame around the box.
constexpr int kFrameReserve = 48;

// A count rather than a flag, so a nested run's end leaves the outer one modal.
int modalDepth = 0;

}  // namespace

ErrorBoxLayout LayOutErrorBox(std::u16string_view text, const MeasureText& measure, int lineHeight,
                              int screenHeight) {
    const LayoutScale scale = LayoutScale::ForTextHeight(lineHeight);
    ErrorBoxLayout box;
    box.lineHeight = lineHeight;
    const int chrome = scale(3 * kMargin + kButtonHeight + kFrameReserve);
    // At scale 1 chrome is 107: a 768-pixel screen leaves 661, or 41 lines of 16. One line's
    // height is the least, however small the screen.
    const int room = std::max(lineHeight, screenHeight - chrome);
    box.lines = WrapText(text, measure, scale(kMaxTextWidth),
                         static_cast<std::size_t>(room / std::max(1, lineHeight)));
    int textWidth = 0;
    for (const auto& line : box.lines) textWidth = std::max(textWidth, measure(line));
    const int textHeight = lineHeight * static_cast<int>(box.lines.size());
    box.sign = {scale(kMargin), scale(kMargin), scale(kIcon), scale(kIcon)};
    box.textLeft = scale(kMargin + kIcon + kGap);
    // Short text is centred on the sign: one 16-pixel line starts 8 below its top at scale 1.
    box.textTop = scale(kMargin) + std::max(0, (scale(kIcon) - textHeight) / 2);
    box.width =
        std::max(box.textLeft + textWidth + scale(kMargin), scale(kButtonWidth + 2 * kMargin));
    const int body = std::max(scale(kIcon), textHeight);
    box.button = {(box.width - scale(kButtonWidth)) / 2, scale(kMargin) + body + scale(kMargin),
                  scale(kButtonWidth), scale(kButtonHeight)};
    box.height = box.button.top + box.button.height + scale(kMargin);
    return box;
}

void RunModal(const std::function<bool()>& closed) {
    ++modalDepth;
    try {
        posix::RunUntil(closed);
    } catch (...) {
        // Without this, a throw from the loop would leave ModalRunning true for good.
        --modalDepth;
        throw;
    }
    --modalDepth;
}

bool ModalRunning() noexcept { return modalDepth > 0; }

}  // namespace ui
