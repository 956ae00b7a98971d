#include "ui/WindowedControl.h"

#include "ui/Form.h"
#include "ui/win32/Native.h"

namespace ui {

WindowedControl::WindowedControl(Form& owner, ControlKind kind, base::Bounds bounds,
                                 std::u16string_view text, int fontHeight)
    : owner_(owner),
      font_(kFontFace, owner.Scale()(fontHeight)),
      native_(std::make_unique<Native>()) {
    const base::Bounds box = owner.Scale()(bounds);
    const bool button = kind == ControlKind::Button;
    const DWORD style = button ? BS_PUSHBUTTON : ES_AUTOHSCROLL;
    const std::wstring caption = win32::Wide(text);
    native_->window =
        ::CreateWindowExW(0, button ? L"BUTTON" : L"EDIT", caption.c_str(),
                          WS_CHILD | WS_VISIBLE | WS_TABSTOP | style, box.left, box.top, box.width,
                          box.height, WindowOf(owner), nullptr, win32::Instance(), nullptr);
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

}  // namespace ui
