#pragma once
// Controls that are system windows of their own: they take the keyboard focus and draw themselves.
#include <functional>
#include <memory>
#include <string>

#include "ui/Font.h"
#include "ui/Layout.h"

namespace ui {

class Form;

class WindowedControl {
public:
    WindowedControl(const WindowedControl&) = delete;
    WindowedControl& operator=(const WindowedControl&) = delete;
    virtual ~WindowedControl();

    std::u16string Text() const;
    void SetText(std::u16string_view text);

    struct Native;
    Native& GetNative() const noexcept { return *native_; }

protected:
    // Created in tab order: the order of construction.
    WindowedControl(Form& owner, std::u16string_view windowClass, unsigned long style,
                    Bounds bounds, std::u16string_view text, int fontHeight);

private:
    Form& owner_;
    Font font_;
    std::unique_ptr<Native> native_;
};

class Edit : public WindowedControl {
public:
    Edit(Form& owner, const EditLayout& layout);
    SysColour Background() const noexcept { return background_; }
    SysColour TextColour() const noexcept { return text_; }

private:
    SysColour background_;
    SysColour text_;
};

class Button : public WindowedControl {
public:
    Button(Form& owner, const ButtonLayout& layout);
    std::function<void()> OnClick;
};

}  // namespace ui
