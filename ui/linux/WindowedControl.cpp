// A Linux windowed control: made by the session's window system inside its form's window.
#include "ui/WindowedControl.h"

#include "ui/Form.h"
#include "ui/linux/Backend.h"

namespace ui {

WindowedControl::WindowedControl(Form& owner, ControlKind kind, base::Bounds bounds,
                                 std::u16string_view text, int fontHeight)
    : owner_(owner),
      font_(kFontFace, owner.Scale()(fontHeight)),
      native_(Windowing().MakeControl(*this, owner, kind, owner.Scale()(bounds), text, font_)) {
    owner_.Add(*this);
}

WindowedControl::~WindowedControl() { owner_.Remove(*this); }

std::u16string WindowedControl::Text() const { return native_->Text(); }

void WindowedControl::SetText(std::u16string_view text) { native_->SetText(text); }

}  // namespace ui
