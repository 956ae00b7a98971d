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
#include "ui/linux/ErrorBoxLayout.h"
#include "ui/raster/Face.h"
#include "ui/raster/Target.h"
#include "ui/wayland/FormWindow.h"
#include "ui/wayland/Natives.h"
#include "ui/wayland/Screen.h"

namespace wayland {

namespace {

class ErrorBox final : public InputTarget {
public:
    ErrorBox(std::u16string_view caption, std::u16string_view text)
        : face_(base::ToUtf8(ui::kFontFace), ui::FormFontHeight(11, PixelsPerInch())),
          // However long the text, the box fits the screen and its OK button stays on it.
          box_(ui::LayOutErrorBox(
              text, [this](std::u16string_view piece) { return face_.Width(piece); },
              face_.Height(), ScreenPixels().height)) {
        Toplevel::Events events;
        events.paint = [this](const raster::Target& target) { Paint(target); };
        events.close = [this] { closed_ = true; };
        window_ = std::make_unique<Toplevel>(std::u16string(caption), box_.width, box_.height,
                                             Client::Get().OutputScale(), std::move(events), *this);
        // Over the program's window when one is shown; on its own when not.
        const ui::Form* main = ui::App().MainForm();
        window_->Map(main && main->Visible() ? ToplevelOf(*main) : nullptr);
    }

    bool Closed() const noexcept { return closed_; }

    void PointerAt(double, double) override {}
    void PointerButton(bool left, bool press, double x, double y, std::uint32_t) override {
        const bool on = box_.button.Contains(window_->Pixels(x), window_->Pixels(y));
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
        const base::Bounds& button = box_.button;
        raster::Fill(target, all, 0xF0F0F0);
        PaintSign(target);
        for (std::size_t i = 0; i < box_.lines.size(); ++i) {
            face_.Draw(target, box_.textLeft, box_.textTop + static_cast<int>(i) * box_.lineHeight,
                       box_.lines[i], 0x000000, all);
        }
        raster::Fill(target, button, pressed_ ? 0xCCE4F7 : 0xE1E1E1);
        raster::Frame(target, button, 0x0078D7);
        const int okWidth = face_.Width(u"OK");
        face_.Draw(target, button.left + (button.width - okWidth) / 2,
                   button.top + (button.height - box_.lineHeight) / 2, u"OK", 0x000000, button);
    }

    // The error sign: a red disc with a white cross.
    void PaintSign(const raster::Target& target) const {
        const int left = box_.sign.left, top = box_.sign.top, size = box_.sign.width;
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
    ui::ErrorBoxLayout box_;
    std::unique_ptr<Toplevel> window_;
    bool pressed_ = false;
    bool closed_ = false;
};

}  // namespace

void ShowErrorBox(std::u16string_view caption, std::u16string_view text) {
    ErrorBox box(caption, text);
    ui::RunModal([&box] { return box.Closed(); });
}

}  // namespace wayland
