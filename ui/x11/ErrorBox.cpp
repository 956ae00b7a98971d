#include "ui/x11/ErrorBox.h"

#include <X11/Xatom.h>
#include <X11/keysym.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/Error.h"
#include "ui/Application.h"
#include "ui/Form.h"
#include "ui/LayoutScale.h"
#include "ui/Screen.h"
#include "ui/linux/ErrorBoxLayout.h"
#include "ui/x11/Draw.h"
#include "ui/x11/Native.h"
#include "ui/x11/PrimaryMonitor.h"

namespace x11 {

namespace {

class ErrorBox : public EventHandler {
public:
    ErrorBox(std::u16string_view caption, std::u16string_view text)
        : font_(ui::kFontFace, ui::FormFontHeight(11, ui::Screen::PixelsPerInch())) {
        const auto& x = X();
        // However long the text, the box fits the screen and its OK button stays on it: the X
        // screen's monitor, where the box is shown (under Wayland not the output's own pixels).
        box_ = ui::LayOutErrorBox(
            text, [this](std::u16string_view piece) { return font_.Measure(piece).width; },
            font_.Measure(u"0").height, PrimaryMonitor().height);
        const int width = box_.width, height = box_.height;

        XSetWindowAttributes attributes{};
        attributes.background_pixmap = 0;
        attributes.event_mask = ExposureMask | KeyPressMask | ButtonPressMask | ButtonReleaseMask;
        window_.reset(XCreateWindow(x.display, x.root, 0, 0, static_cast<unsigned>(width),
                                    static_cast<unsigned>(height), 0, x.depth, InputOutput,
                                    x.visual, CWBackPixmap | CWEventMask, &attributes));
        if (!window_) throw base::Error(base::Failure::WindowNotCreated);
        const ::Window window = window_.get();
        SetIdentity(window, base::ToUtf8(caption));
        XSizeHints size{};
        size.flags = PMinSize | PMaxSize;
        size.min_width = size.max_width = width;
        size.min_height = size.max_height = height;
        XSetWMNormalHints(x.display, window, &size);
        const long type = static_cast<long>(AtomOf("_NET_WM_WINDOW_TYPE_DIALOG"));
        SetLongsProperty(window, "_NET_WM_WINDOW_TYPE", XA_ATOM, &type, 1);
        std::vector<long> state{static_cast<long>(AtomOf("_NET_WM_STATE_MODAL"))};
        // Over the program's window when one is shown; on its own (and in the taskbar) when not.
        const ui::Form* main = ui::App().MainForm();
        if (main && main->Visible()) {
            XSetTransientForHint(x.display, window, WindowOf(*main));
            state.push_back(static_cast<long>(AtomOf("_NET_WM_STATE_SKIP_TASKBAR")));
        }
        SetLongsProperty(window, "_NET_WM_STATE", XA_ATOM, state.data(),
                         static_cast<int>(state.size()));
        XWMHints hints{};
        hints.flags = InputHint;
        hints.input = True;
        XSetWMHints(x.display, window, &hints);
        Listen(window, *this);
        XMapRaised(x.display, window);
    }

    ~ErrorBox() { StopListening(window_.get(), *this); }
    ErrorBox(const ErrorBox&) = delete;
    ErrorBox& operator=(const ErrorBox&) = delete;

    bool Closed() const noexcept { return closed_; }

    void Handle(const XEvent& event) override {
        switch (event.type) {
            case Expose:
                if (event.xexpose.count == 0) Paint();
                break;
            case KeyPress: {
                const KeySym sym = XLookupKeysym(const_cast<XKeyEvent*>(&event.xkey), 0);
                if (sym == XK_Return || sym == XK_KP_Enter || sym == XK_space || sym == XK_Escape) {
                    closed_ = true;
                }
                break;
            }
            case ButtonPress:
                pressed_ = event.xbutton.button == Button1 &&
                           box_.button.Contains(event.xbutton.x, event.xbutton.y);
                Paint();
                break;
            case ButtonRelease:
                if (event.xbutton.button == Button1 && pressed_ &&
                    box_.button.Contains(event.xbutton.x, event.xbutton.y)) {
                    closed_ = true;
                }
                pressed_ = false;
                Paint();
                break;
            case ClientMessage:
                if (static_cast<Atom>(event.xclient.data.l[0]) == AtomOf("WM_DELETE_WINDOW")) {
                    closed_ = true;
                }
                break;
            default: break;
        }
    }

private:
    void Paint() {
        const int width = box_.width, height = box_.height;
        const base::Bounds& button = box_.button;
        const OffScreen buffer(window_.get(), width, height);
        XftDraw* draw = buffer.Draw();
        FillBox(draw, Rgb(240, 240, 240), {0, 0, width, height});
        PaintSign(buffer.Target());
        for (std::size_t i = 0; i < box_.lines.size(); ++i) {
            DrawText(draw, Rgb(0, 0, 0), font_, box_.textLeft,
                     box_.textTop + static_cast<int>(i) * box_.lineHeight, box_.lines[i]);
        }
        FillBox(draw, pressed_ ? Rgb(204, 228, 247) : Rgb(225, 225, 225), button);
        Frame(draw, Rgb(0, 120, 215), button);
        const int okWidth = font_.Measure(u"OK").width;
        DrawText(draw, Rgb(0, 0, 0), font_, button.left + (button.width - okWidth) / 2,
                 button.top + (button.height - box_.lineHeight) / 2, u"OK");
        buffer.Show();
    }

    // The error sign: a red disc with a white cross.
    void PaintSign(Drawable target) const {
        const auto& x = X();
        const OwnedGc gc(XCreateGC(x.display, target, 0, nullptr));
        const int left = box_.sign.left, top = box_.sign.top, size = box_.sign.width;
        XSetForeground(x.display, gc.get(), Rgb(232, 17, 35).pixel);
        XFillArc(x.display, target, gc.get(), left, top, static_cast<unsigned>(size),
                 static_cast<unsigned>(size), 0, 360 * 64);
        XSetForeground(x.display, gc.get(), Rgb(255, 255, 255).pixel);
        XSetLineAttributes(x.display, gc.get(), static_cast<unsigned>(std::max(2, size / 10)),
                           LineSolid, CapRound, JoinRound);
        const int in = size * 3 / 10;
        XDrawLine(x.display, target, gc.get(), left + in, top + in, left + size - in,
                  top + size - in);
        XDrawLine(x.display, target, gc.get(), left + size - in, top + in, left + in,
                  top + size - in);
    }

    ui::Font font_;
    ui::ErrorBoxLayout box_;
    OwnedWindow window_;
    bool pressed_ = false;
    bool closed_ = false;
};

}  // namespace

void ShowErrorBox(std::u16string_view caption, std::u16string_view text) {
    ErrorBox box(caption, text);
    ui::RunModal([&box] { return box.Closed(); });
}

}  // namespace x11
