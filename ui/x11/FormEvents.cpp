// A form's events: painting, the mouse and the keyboard, closing.
#include <X11/cursorfont.h>

#include <algorithm>

#include "ui/Application.h"
#include "ui/Form.h"
#include "ui/linux/ErrorBoxLayout.h"
#include "ui/x11/Keyboard.h"
#include "ui/x11/Native.h"

namespace x11 {

namespace {

::Cursor CursorOf(ui::Cursor cursor) {
    static const ::Cursor arrow = XCreateFontCursor(X().display, XC_left_ptr);
    static const ::Cursor hand = XCreateFontCursor(X().display, XC_hand2);
    return cursor == ui::Cursor::Hand ? hand : arrow;
}

}  // namespace

void FormWindow::Paint() {
    if (!window || width <= 0 || height <= 0) return;
    const OffScreen buffer(window.get(), width, height);
    {
        BufferCanvas canvas(buffer.Target());
        PaintClient(canvas, width, height);
    }
    buffer.Show();
}

void FormWindow::SetCursorFor(int x, int y) {
    const ui::Cursor cursor = CursorAt(x, y);
    if (cursor == shownCursor) return;
    shownCursor = cursor;
    XDefineCursor(X().display, window.get(), CursorOf(cursor));
}

void FormWindow::OnButton(const XButtonEvent& event, bool press) {
    if (event.button != Button1) {
        if (press) presses.Reset();
        return;
    }
    if (press) {
        Controls().Press(event.x, event.y, presses.Press(event.x, event.y, event.time));
    } else {
        Controls().Release(event.x, event.y);
    }
}

void FormWindow::Focus(std::size_t index) {
    if (windowed.empty()) return;
    index %= windowed.size();
    if (focused && *focused < windowed.size()) ControlOf(*windowed[*focused]).SetFocus(false);
    focused = index;
    ControlOf(*windowed[index]).SetFocus(true);
}

void FormWindow::OnKey(XKeyEvent& event) {
    presses.Reset();
    const TypedKey typed = ReadKey(event, input);
    if (!windowed.empty()) {
        if (typed.sym == XK_Tab || typed.sym == XK_ISO_Left_Tab) {
            const bool back = typed.sym == XK_ISO_Left_Tab || (event.state & ShiftMask);
            const std::size_t at = focused.value_or(0);
            Focus(back ? at + windowed.size() - 1 : at + 1);
            return;
        }
        if (focused && *focused < windowed.size()) {
            ControlWindow& control = ControlOf(*windowed[*focused]);
            ui::App().Dispatch([&] { control.Key(typed); });
            return;
        }
    }
    if (!form.OnKeyDown) return;
    auto key = VirtualKeyOf(typed.sym);
    if (key == 0) return;
    const ui::ShiftState shift{(event.state & ShiftMask) != 0, (event.state & ControlMask) != 0,
                               (event.state & Mod1Mask) != 0};
    ui::App().Dispatch([&] { form.OnKeyDown(key, shift); });
}

void FormWindow::Handle(const XEvent& event) {
    const bool blocked = ui::ModalRunning();
    switch (event.type) {
        case Expose:
            if (event.xexpose.count == 0) Paint();
            break;
        case ConfigureNotify:
            width = event.xconfigure.width;
            height = event.xconfigure.height;
            break;
        case ClientMessage:
            if (static_cast<Atom>(event.xclient.data.l[0]) == AtomOf("WM_DELETE_WINDOW")) {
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
            if (event.xproperty.atom == AtomOf("WM_STATE")) {
                SetMinimised(WmState() == IconicState);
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

}  // namespace x11
