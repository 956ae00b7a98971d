#include "ui/WindowedControl.h"

#include "ui/Form.h"
#include "ui/win32/Native.h"

namespace ui {

WindowedControl::WindowedControl(Form& owner, std::u16string_view windowClass, unsigned long style,
                                 base::Bounds bounds, std::u16string_view text, int fontHeight)
    : owner_(owner),
      font_(kFontFace, owner.Scale()(fontHeight)),
      native_(std::make_unique<Native>()) {
    const base::Bounds box = owner.Scale()(bounds);
    const std::wstring cls = win32::Wide(windowClass);
    const std::wstring caption = win32::Wide(text);
    native_->window = ::CreateWindowExW(
        0, cls.c_str(), caption.c_str(), WS_CHILD | WS_VISIBLE | WS_TABSTOP | style, box.left,
        box.top, box.width, box.height, WindowOf(owner), nullptr, win32::Instance(), nullptr);
    if (!native_->window) win32::ThrowLastError(base::Failure::ControlNotCreated);
    ::SendMessageW(native_->window, WM_SETFONT,
                   reinterpret_cast<WPARAM>(font_.GetNative().font.get()), FALSE);
    owner_.Add(*this);
}

WindowedControl::~WindowedControl() { owner_.Remove(*this); }

std::u16string WindowedControl::Text() const {
    std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(native_->window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        ::GetWindowTextW(native_->window, text.data(), static_cast<int>(text.size()))));
    return win32::Utf16(text);
}

void WindowedControl::SetText(std::u16string_view text) {
    const std::wstring wide = win32::Wide(text);
    ::SetWindowTextW(native_->window, wide.c_str());
}

Edit::Edit(Form& owner, const EditLayout& layout)
    : WindowedControl(owner, u"EDIT", ES_AUTOHSCROLL, layout.bounds, u"", layout.fontHeight),
      colours_{layout.text, layout.background} {}

Button::Button(Form& owner, const ButtonLayout& layout)
    : WindowedControl(owner, u"BUTTON", BS_PUSHBUTTON, layout.bounds, layout.caption, 11) {}

void Button::Command() {
    if (OnClick) OnClick();
}

}  // namespace ui
