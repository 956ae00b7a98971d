// The controls of each kind, as every system makes them.
#include "ui/WindowedControl.h"

namespace ui {

Edit::Edit(Form& owner, const EditLayout& layout)
    : WindowedControl(owner, ControlKind::Edit, layout.bounds, u"", layout.fontHeight),
      colours_{layout.text, layout.background} {}

// A button's layout names no font: its caption takes the forms' own design size, 11 pixels.
Button::Button(Form& owner, const ButtonLayout& layout)
    : WindowedControl(owner, ControlKind::Button, layout.bounds, layout.caption, 11) {}

void Button::Command() {
    if (OnClick) OnClick();
}

}  // namespace ui
