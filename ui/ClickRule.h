#pragma once
// When a press and a release make a click: the press arms it, a release while armed fires it. The
// second press of a double click arrives as its own kind and arms nothing, so a double click
// gives one click.

namespace ui {

enum class MouseEvent { LeftDown, LeftUp, LeftDoubleClick, Other };

class ClickRule {
public:
    // True when this event completes a click.
    bool Feed(MouseEvent event) noexcept {
        switch (event) {
            case MouseEvent::LeftDown: pressed_ = true; return false;
            case MouseEvent::LeftUp: {
                const bool click = pressed_;
                pressed_ = false;
                return click;
            }
            default: return false;
        }
    }
    void Reset() noexcept { pressed_ = false; }

private:
    bool pressed_ = false;
};

}  // namespace ui
