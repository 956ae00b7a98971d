// A form's events: painting, the mouse and the keyboard, closing.
#include <X11/cursorfont.h>

#include <algorithm>

#include "ui/Application.h"
#include "ui/Form.h"
#include "ui/x11/Keyboard.h"
#include "ui/x11/Native.h"

namespace ui {

namespace {

::Cursor CursorOf(Cursor cursor) {
    static const ::Cursor arrow = XCreateFontCursor(x11::X().display, XC_left_ptr);
    static const ::Cursor hand = XCreateFontCursor(x11::X().display, XC_hand2);
    return cursor == Cursor::Hand ? hand : arrow;
}

}  // namespace

void Form::Native::Paint() {
    if (!window || width <= 0 || height <= 0) return;
    const x11::OffScreen buffer(window.get(), width, height);
    {
        DrawableCanvas canvas(buffer.Target());
        form.PaintClient(canvas, width, height);
    }
    buffer.Show();
}

void Form::Native::SetCursorFor(int x, int y) {
    const Cursor cursor = form.CursorAt(x, y);
    if (cursor == shownCursor) return;
    shownCursor = cursor;
    XDefineCursor(x11::X().display, window.get(), CursorOf(cursor));
}

void Form::Native::OnButton(const XButtonEvent& event, bool press) {
    if (event.button != Button1) {
        if (press) presses.Reset();
        return;
    }
    if (press) {
        form.controls_.Press(event.x, event.y, presses.Press(event.x, event.y, event.time));
    } else {
        form.controls_.Release(event.x, event.y);
    }
}

void Form::Native::Focus(std::size_t index) {
    if (windowed.empty()) return;
    index %= windowed.size();
    if (focused && *focused < windowed.size()) windowed[*focused]->GetNative().SetFocus(false);
    focused = index;
    windowed[index]->GetNative().SetFocus(true);
}

void Form::Native::OnKey(XKeyEvent& event) {
    presses.Reset();
    const x11::TypedKey typed = x11::ReadKey(event, input);
    if (!windowed.empty()) {
        if (typed.sym == XK_Tab || typed.sym == XK_ISO_Left_Tab) {
            const bool back = typed.sym == XK_ISO_Left_Tab || (event.state & ShiftMask);
            const std::size_t at = focused.value_or(0);
            Focus(back ? at + windowed.size() - 1 : at + 1);
            return;
        }
        if (focused && *focused < windowed.size()) {
            WindowedControl* control = windowed[*focused];
            App().Dispatch([&] { control->GetNative().Key(typed); });
            return;
        }
    }
    if (!form.OnKeyDown) return;
    auto key = x11::VirtualKeyOf(typed.sym);
    if (key == 0) return;
    const ShiftState shift{(event.state & ShiftMask) != 0, (event.state & ControlMask) != 0,
                           (event.state & Mod1Mask) != 0};
    App().Dispatch([&] { form.OnKeyDown(key, shift); });
}

void Form::Native::Handle(const XEvent& event) {
    const bool blocked = ModalRunning();
    switch (event.type) {
        case Expose:
            if (event.xexpose.count == 0) Paint();
            break;
        case ConfigureNotify:
            width = event.xconfigure.width;
            height = event.xconfigure.height;
            break;
        case ClientMessage:
            if (static_cast<Atom>(event.xclient.data.l[0]) == x11::AtomOf("WM_DELETE_WINDOW")) {
                if (!blocked) form.Close();
            }
            break;
        case MotionNotify: SetCursorFor(event.xmotion.x, event.xmotion.y); break;
        case ButtonPress:
            if (!blocked) OnButton(event.xbutton, true);
            break;
        case ButtonRelease:
            if (!blocked) OnButton(event.xbutton, false);
            break;
        case KeyPress:
            if (!blocked) {
                XKeyEvent key = event.xkey;
                OnKey(key);
            }
            break;
        case PropertyNotify:
            if (event.xproperty.atom == x11::AtomOf("WM_STATE")) {
                form.SetMinimised(WmState() == IconicState);
            }
            break;
        case FocusIn:
            if (input) XSetICFocus(input);
            break;
        case FocusOut:
            if (input) XUnsetICFocus(input);
            break;
        default: break;
    }
}

}  // namespace ui
