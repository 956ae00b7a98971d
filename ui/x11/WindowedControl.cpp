/*
 * Draws and runs a push button or a one-line text field as its own X window inside a form's
 * window. Changes to the text, the caret, the focus or the pressed state are stored first and then
 * Repaint asks the server for an Expose; Handle answers that with Paint, which draws the whole
 * control from the stored state. Mouse events arrive through x11::Deliver once the constructor has
 * called Listen, while keys are handed to Key by its caller.
 */
#include "ui/WindowedControl.h"

#include <X11/keysym.h>

#include <algorithm>

#include "base/Error.h"
#include "ui/Application.h"
#include "ui/Form.h"
#include "ui/x11/Draw.h"
#include "ui/x11/Native.h"

namespace ui {

WindowedControl::WindowedControl(Form& owner, ControlKind kind, base::Bounds bounds,
                                 std::u16string_view text, int fontHeight)
    : owner_(owner),
      font_(kFontFace, owner.Scale()(fontHeight)),
      native_(std::make_unique<Native>(*this)) {
    const auto& x = x11::X();
    const base::Bounds box = owner.Scale()(bounds);
    XSetWindowAttributes attributes{};
    // No background: the server leaves the old pixels alone until Paint has a finished picture, so
    // a repaint does not flash.
    attributes.background_pixmap = 0;
    attributes.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask;
    // X refuses a window with a zero side, hence at least 1 by 1.
    native_->window.reset(XCreateWindow(x.display, WindowOf(owner), box.left, box.top,
                                        static_cast<unsigned>(std::max(box.width, 1)),
                                        static_cast<unsigned>(std::max(box.height, 1)), 0, x.depth,
                                        InputOutput, x.visual, CWBackPixmap | CWEventMask,
                                        &attributes));
    // A throw here skips the destructor, so what that undoes, Listen and Add, comes only later.
    if (!native_->window) throw base::Error(base::Failure::ControlNotCreated);
    native_->button = kind == ControlKind::Button;
    native_->text = text;
    native_->caret = native_->text.size();
    XMapWindow(x.display, native_->window.get());
    x11::Listen(native_->window.get(), *native_);
    owner_.Add(*this);
}

// The listener goes while the window's id can still be read from native_, which outlives this
// body.
WindowedControl::~WindowedControl() {
    x11::StopListening(native_->window.get(), *native_);
    owner_.Remove(*this);
}

std::u16string WindowedControl::Text() const { return native_->text; }

void WindowedControl::SetText(std::u16string_view text) {
    native_->text = text;
    native_->caret = native_->text.size();
    native_->Repaint();
}

void WindowedControl::Native::Repaint() const {
    // Zero width and height reach to the window's far edges, and True asks for the Expose that
    // leads to Paint.
    if (window) XClearArea(x11::X().display, window.get(), 0, 0, 0, 0, True);
}

void WindowedControl::Native::SetFocus(bool focus) {
    focused = focus;
    Repaint();
}

void WindowedControl::Native::Paint() {
    const auto& x = x11::X();
    XWindowAttributes size{};
    if (!XGetWindowAttributes(x.display, window.get(), &size)) return;
    const x11::OffScreen buffer(window.get(), size.width, size.height);
    XftDraw* draw = buffer.Draw();
    const base::Bounds all{0, 0, size.width, size.height};
    const Font& font = control.font_;
    // Measured on a fixed digit, so the line keeps its height when the text is empty.
    const int textTop = (size.height - font.Measure(u"0").height) / 2;
    if (button) {
        // A push button in the standard scheme: face, frame, a darker frame when focused.
        x11::FillBox(draw, pressed ? x11::Rgb(204, 228, 247) : x11::Rgb(225, 225, 225), all);
        x11::Frame(draw, focused ? x11::Rgb(0, 120, 215) : x11::Rgb(173, 173, 173), all);
        const int width = font.Measure(text).width;
        x11::DrawText(draw, x11::Rgb(0, 0, 0), font, (size.width - width) / 2, textTop, text);
    } else {
        const ControlColours colours =
            control.Colours().value_or(ControlColours{SysColour::WindowText, SysColour::Window});
        x11::FillBox(draw, x11::XftColourOf(colours.background), all);
        // The text scrolls sideways so that the caret stays in view.
        const int caretX = font.Measure(std::u16string_view(text).substr(0, caret)).width;
        // In a field 100 wide with the caret 120 into the text, shift is 23: the text starts at
        // -22 and the caret stands at 98, inside the right edge. Up to 97 nothing shifts.
        const int shift = std::max(0, caretX - (size.width - 3));
        x11::DrawText(draw, x11::XftColourOf(colours.text), font, 1 - shift, textTop, text);
        if (focused) {
            x11::FillBox(draw, x11::XftColourOf(colours.text),
                         {1 + caretX - shift, textTop, 1, font.Measure(u"0").height});
        }
    }
    buffer.Show();
}

void WindowedControl::Native::Key(const x11::TypedKey& key) {
    if (button) {
        if (key.sym == XK_space || key.sym == XK_Return || key.sym == XK_KP_Enter) {
            control.Command();
        }
        return;
    }
    switch (key.sym) {
        case XK_BackSpace:
            // The caret stays between 0 and text.size(). With "abc" and the caret at 2, it moves
            // to 1 and the "b" goes.
            if (caret > 0) text.erase(--caret, 1);
            break;
        case XK_Delete:
            if (caret < text.size()) text.erase(caret, 1);
            break;
        case XK_Left:
            if (caret > 0) --caret;
            break;
        case XK_Right:
            if (caret < text.size()) ++caret;
            break;
        case XK_Home: caret = 0; break;
        case XK_End: caret = text.size(); break;
        default:
            // Keys that type nothing, such as Shift, change nothing and need no repaint.
            if (key.text.empty()) return;
            text.insert(caret, key.text);
            caret += key.text.size();
            break;
    }
    Repaint();
}

void WindowedControl::Native::Handle(const XEvent& event) {
    switch (event.type) {
        case Expose:
            // Exposes come in runs counting down to 0; one full Paint at the last serves them all.
            if (event.xexpose.count == 0) Paint();
            break;
        case ButtonPress:
            if (event.xbutton.button != Button1 || ModalRunning()) break;
            {
                auto& form = control.owner_.GetNative();
                const auto at = std::find(form.windowed.begin(), form.windowed.end(), &control);
                if (at != form.windowed.end()) {
                    form.Focus(static_cast<std::size_t>(at - form.windowed.begin()));
                }
            }
            if (button) {
                pressed = true;
                Repaint();
            }
            break;
        case ButtonRelease:
            // Only a button pressed here passes; a text field never sets pressed.
            if (event.xbutton.button != Button1 || !pressed) break;
            pressed = false;
            Repaint();
            {
                XWindowAttributes size{};
                XGetWindowAttributes(x11::X().display, window.get(), &size);
                const base::Bounds box{0, 0, size.width, size.height};
                // X sends the release to the window that took the press, even when the pointer has
                // left it. On a button 80 wide, letting go at x 95 cancels the click.
                if (box.Contains(event.xbutton.x, event.xbutton.y)) {
                    App().Dispatch([this] { control.Command(); });
                }
            }
            break;
        default: break;
    }
}

}  // namespace ui
