#pragma once
// Controls that are system windows of their own: they take the keyboard focus and draw themselves.
//
// Each system supplies Native, the constructor (the system's control inside its form's window,
// added to the form's tab order through Form::Add), the destructor (Form::Remove), Text and
// SetText, and calls Command when the user has used the control.
// On Linux they are written once in ui/linux/, each passed on to the backend of the session's
// window system (ui/linux/Backend.h).
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "ui/Font.h"
#include "ui/Layout.h"

namespace ui {

class Form;

enum class ControlKind { Edit, Button };

struct ControlColours {
    SysColour text;
    SysColour background;
};

class WindowedControl {
public:
    WindowedControl(const WindowedControl&) = delete;
    WindowedControl& operator=(const WindowedControl&) = delete;
    virtual ~WindowedControl();

    std::u16string Text() const;
    void SetText(std::u16string_view text);

    // The system control reports that the user used it (a button pressed).
    virtual void Command() {}
    // The colours it is drawn in; none: the system's own.
    virtual std::optional<ControlColours> Colours() const { return std::nullopt; }

    struct Native;
    Native& GetNative() const noexcept { return *native_; }

protected:
    // Created in tab order: the order of construction.
    WindowedControl(Form& owner, ControlKind kind, base::Bounds bounds, std::u16string_view text,
                    int fontHeight);

private:
    Form& owner_;
    Font font_;
    std::unique_ptr<Native> native_;
};

class Edit : public WindowedControl {
public:
    Edit(Form& owner, const EditLayout& layout);
    std::optional<ControlColours> Colours() const override { return colours_; }

private:
    ControlColours colours_;
};

class Button : public WindowedControl {
public:
    Button(Form& owner, const ButtonLayout& layout);
    void Command() override;
    std::function<void()> OnClick;
};

}  // namespace ui
