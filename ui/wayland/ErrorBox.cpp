#include "ui/wayland/ErrorBox.h"

#include <xkbcommon/xkbcommon-keysyms.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "base/Text.h"
#include "ui/Application.h"
#include "ui/Form.h"
#include "ui/LayoutScale.h"
#include "ui/linux/TextWrap.h"
#include "ui/posix/EventLoop.h"
#include "ui/raster/Face.h"
#include "ui/raster/Target.h"
#include "ui/wayland/FormWindow.h"
#include "ui/wayland/Natives.h"
#include "ui/wayland/Screen.h"

namespace wayland {

namespace {

int modalDepth = 0;

// The box's design, in pixels at 96 dpi, as Windows lays out its message box.
constexpr int kMargin = 12, kIcon = 32, kGap = 10, kButtonWidth = 75, kButtonHeight = 23;
constexpr int kMaxTextWidth = 420;
// Room kept on the screen for the desktop's frame around the box.
constexpr int kFrameReserve = 48;

class ErrorBox final : public InputTarget {
public:
    ErrorBox(std::u16string_view caption, std::u16string_view text)
        : face_(base::ToUtf8(ui::kFontFace), ui::FormFontHeight(11, PixelsPerInch())),
          scale_(ui::LayoutScale::ForTextHeight(face_.Height())) {
        lineHeight_ = face_.Height();
        // However long the text, the box fits the screen and its OK button stays on it.
        const int chrome = scale_(3 * kMargin + kButtonHeight + kFrameReserve);
        const int room = std::max(lineHeight_, ScreenPixels().height - chrome);
        lines_ = ui::WrapText(
            text, [this](std::u16string_view piece) { return face_.Width(piece); },
            scale_(kMaxTextWidth), static_cast<std::size_t>(room / std::max(1, lineHeight_)));
        int textWidth = 0;
        for (const auto& line : lines_) textWidth = std::max(textWidth, face_.Width(line));
        const int textHeight = lineHeight_ * static_cast<int>(lines_.size());
        textLeft_ = scale_(kMargin + kIcon + kGap);
        textTop_ = scale_(kMargin) + std::max(0, (scale_(kIcon) - textHeight) / 2);
        const int width =
            std::max(textLeft_ + textWidth + scale_(kMargin), scale_(kButtonWidth + 2 * kMargin));
        const int body = std::max(scale_(kIcon), textHeight);
        button_ = {(width - scale_(kButtonWidth)) / 2, scale_(kMargin) + body + scale_(kMargin),
                   scale_(kButtonWidth), scale_(kButtonHeight)};
        const int height = button_.top + button_.height + scale_(kMargin);

        Toplevel::Events events;
        events.paint = [this](const raster::Target& target) { Paint(target); };
        events.close = [this] { closed_ = true; };
        window_ = std::make_unique<Toplevel>(std::u16string(caption), width, height,
                                             Client::Get().OutputScale(), std::move(events), *this);
        // Over the program's window when one is shown; on its own when not.
        const ui::Form* main = ui::App().MainForm();
        window_->Map(main && main->Visible() ? ToplevelOf(*main) : nullptr);
    }

    bool Closed() const noexcept { return closed_; }

    void PointerAt(double, double) override {}
    void PointerButton(bool left, bool press, double x, double y, std::uint32_t) override {
        const bool on = button_.Contains(window_->Pixels(x), window_->Pixels(y));
        if (!left) return;
        if (press) {
            pressed_ = on;
        } else {
            if (pressed_ && on) closed_ = true;
            pressed_ = false;
        }
        window_->Invalidate();
    }
    void Key(const KeyPress& key) override {
        if (key.sym == XKB_KEY_Return || key.sym == XKB_KEY_KP_Enter || key.sym == XKB_KEY_space ||
            key.sym == XKB_KEY_Escape) {
            closed_ = true;
        }
    }
    void KeyboardFocus(bool) override {}

private:
    void Paint(const raster::Target& target) const {
        const base::Bounds all{0, 0, target.width, target.height};
        raster::Fill(target, all, 0xF0F0F0);
        PaintIcon(target);
        for (std::size_t i = 0; i < lines_.size(); ++i) {
            face_.Draw(target, textLeft_, textTop_ + static_cast<int>(i) * lineHeight_, lines_[i],
                       0x000000, all);
        }
        raster::Fill(target, button_, pressed_ ? 0xCCE4F7 : 0xE1E1E1);
        raster::Frame(target, button_, 0x0078D7);
        const int okWidth = face_.Width(u"OK");
        face_.Draw(target, button_.left + (button_.width - okWidth) / 2,
                   button_.top + (button_.height - lineHeight_) / 2, u"OK", 0x000000, button_);
    }

    // The error sign: a red disc with a white cross.
    void PaintIcon(const raster::Target& target) const {
        const int left = scale_(kMargin), top = scale_(kMargin), size = scale_(kIcon);
        const double radius = size / 2.0, pen = std::max(2, size / 10) / 2.0;
        const int in = size * 3 / 10;
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                const double dx = x + 0.5 - radius, dy = y + 0.5 - radius;
                if (dx * dx + dy * dy > radius * radius) continue;
                // Near either diagonal of the cross's square: white.
                const double u = x + 0.5 - in, v = y + 0.5 - in, span = size - 2 * in;
                const bool inside = u >= -pen && v >= -pen && u <= span + pen && v <= span + pen;
                const bool cross = inside && (std::abs(u - v) <= pen * 1.4142 ||
                                              std::abs(u + v - span) <= pen * 1.4142);
                raster::Fill(target, {left + x, top + y, 1, 1}, cross ? 0xFFFFFF : 0xE81123);
            }
        }
    }

    raster::Face face_;
    ui::LayoutScale scale_;
    std::vector<std::u16string> lines_;
    int lineHeight_ = 0, textLeft_ = 0, textTop_ = 0;
    base::Bounds button_{};
    std::unique_ptr<Toplevel> window_;
    bool pressed_ = false;
    bool closed_ = false;
};

}  // namespace

bool ModalRunning() noexcept { return modalDepth > 0; }

void ShowErrorBox(std::u16string_view caption, std::u16string_view text) {
    ErrorBox box(caption, text);
    ++modalDepth;
    try {
        posix::RunUntil([&box] { return box.Closed(); });
    } catch (...) {
        --modalDepth;
        throw;
    }
    --modalDepth;
}

}  // namespace wayland
