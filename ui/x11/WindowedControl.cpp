/*
 * Draws push buttons and one-line edit fields as X child windows of a form, and turns input into
 * edits or commands. A change to text, caret, focus or pressed state does not draw: Repaint asks
 * the server for an Expose, and Handle answers that with Paint. Mouse events arrive through
 * Handle, while keys come in through Key, since the window selects no key events itself. The
 * button flag picks the behaviour on each path.
 */
#include <X11/keysym.h>

#include <algorithm>

#include "base/Error.h"
#include "ui/Application.h"
#include "ui/Form.h"
#include "ui/WindowedControl.h"
#include "ui/linux/ErrorBoxLayout.h"
#include "ui/x11/Draw.h"
#include "ui/x11/Native.h"

namespace x11 {

// The caret starts behind the caption. Its initialiser reads text, so text has to be declared
// before caret in the class.
ControlWindow::ControlWindow(ui::WindowedControl& owner, ui::Form& parent, ui::ControlKind kind,
                             base::Bounds box, std::u16string_view caption,
                             const ui::Font& textFont)
    : control(owner),
      form(parent),
      font(textFont),
      text(caption),
      caret(text.size()),
      button(kind == ui::ControlKind::Button) {
    const auto& x = X();
    XSetWindowAttributes attributes{};
    // With no background the server leaves the old pixels until Paint covers them, so a repaint
    // does not flicker.
    attributes.background_pixmap = 0;
    attributes.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask;
    // X refuses a window of zero width or height, hence at least one pixel each way.
    window.reset(XCreateWindow(x.display, WindowOf(parent), box.left, box.top,
                               static_cast<unsigned>(std::max(box.width, 1)),
                               static_cast<unsigned>(std::max(box.height, 1)), 0, x.depth,
                               InputOutput, x.visual, CWBackPixmap | CWEventMask, &attributes));
    if (!window) throw base::Error(base::Failure::ControlNotCreated);
    XMapWindow(x.display, window.get());
    Listen(window.get(), *this);
}

// Runs before the members go, while the window's id is still there to look the listener up by.
ControlWindow::~ControlWindow() { StopListening(window.get(), *this); }

ControlWindow& ControlOf(const ui::WindowedControl& control) noexcept {
    return static_cast<ControlWindow&>(control.GetNative());
}

std::u16string ControlWindow::Text() const { return text; }

void ControlWindow::SetText(std::u16string_view newText) {
    text = newText;
    caret = text.size();
    Repaint();
}

void ControlWindow::Repaint() const {
    // Zero width and height reach to the window's far edges, and True requests the Expose even
    // though there is no background to clear with.
    if (window) XClearArea(X().display, window.get(), 0, 0, 0, 0, True);
}

void ControlWindow::SetFocus(bool focus) {
    focused = focus;
    Repaint();
}

void ControlWindow::Paint() {
    const auto& x = X();
    XWindowAttributes size{};
    if (!XGetWindowAttributes(x.display, window.get(), &size)) return;
    const OffScreen buffer(window.get(), size.width, size.height);
    XftDraw* draw = buffer.Draw();
    const base::Bounds all{0, 0, size.width, size.height};
    // Measured on a fixed digit, so the line stays put whatever the text holds, even nothing.
    const int textTop = (size.height - font.Measure(u"0").height) / 2;
    if (button) {
        // A push button in the standard scheme: face, frame, a darker frame when focused.
        FillBox(draw, pressed ? Rgb(204, 228, 247) : Rgb(225, 225, 225), all);
        Frame(draw, focused ? Rgb(0, 120, 215) : Rgb(173, 173, 173), all);
        const int width = font.Measure(text).width;
        DrawText(draw, Rgb(0, 0, 0), font, (size.width - width) / 2, textTop, text);
    } else {
        const ui::ControlColours colours = control.Colours().value_or(
            ui::ControlColours{ui::SysColour::WindowText, ui::SysColour::Window});
        FillBox(draw, XftColourOf(colours.background), all);
        // The text scrolls sideways so that the caret stays in view.
        const int caretX = font.Measure(std::u16string_view(text).substr(0, caret)).width;
        // In a window 100 wide with the caret at 120, shift is 23: the text starts at -22 and the
        // caret is drawn at 98, just inside the right edge.
        const int shift = std::max(0, caretX - (size.width - 3));
        DrawText(draw, XftColourOf(colours.text), font, 1 - shift, textTop, text);
        if (focused) {
            FillBox(draw, XftColourOf(colours.text),
                    {1 + caretX - shift, textTop, 1, font.Measure(u"0").height});
        }
    }
    buffer.Show();
}

void ControlWindow::Key(const TypedKey& key) {
    if (button) {
        if (key.sym == XK_space || key.sym == XK_Return || key.sym == XK_KP_Enter) {
            control.Command();
        }
        return;
    }
    switch (key.sym) {
        case XK_BackSpace:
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

void ControlWindow::Handle(const XEvent& event) {
    switch (event.type) {
        case Expose:
            // One exposure may come as several events; count reaches 0 on the last, and Paint
            // redraws the whole window anyway.
            if (event.xexpose.count == 0) Paint();
            break;
        case ButtonPress:
            if (event.xbutton.button != Button1 || ui::ModalRunning()) break;
            {
                auto& parent = static_cast<FormWindow&>(form.GetNative());
                const auto at = std::find(parent.windowed.begin(), parent.windowed.end(), &control);
                if (at != parent.windowed.end()) {
                    // Focus goes by position in the form's list.
                    parent.Focus(static_cast<std::size_t>(at - parent.windowed.begin()));
                }
            }
            if (button) {
                pressed = true;
                Repaint();
            }
            break;
        case ButtonRelease:
            // Only a press that began on this button counts; edit fields never set pressed.
            if (event.xbutton.button != Button1 || !pressed) break;
            pressed = false;
            Repaint();
            {
                XWindowAttributes size{};
                XGetWindowAttributes(X().display, window.get(), &size);
                const base::Bounds box{0, 0, size.width, size.height};
                // X keeps sending the pointer to the pressed window until release, so the position
                // may lie outside, and letting go there cancels the click.
                if (box.Contains(event.xbutton.x, event.xbutton.y)) {
                    ui::App().Dispatch([this] { control.Command(); });
                }
            }
            break;
        default: break;
    }
}

}  // namespace x11
