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
#include "ui/linux/TextWrap.h"
#include "ui/posix/EventLoop.h"
#include "ui/x11/Draw.h"
#include "ui/x11/Native.h"
#include "ui/x11/PrimaryMonitor.h"

namespace x11 {

namespace {

int modalDepth = 0;

// The box's design, in pixels at 96 dpi, as Windows lays out its message box.
constexpr int kMargin = 12, kIcon = 32, kGap = 10, kButtonWidth = 75, kButtonHeight = 23;
constexpr int kMaxTextWidth = 420;

// Room kept on the screen for the window manager's frame around the box.
constexpr int kFrameReserve = 48;

class ErrorBox : public EventHandler {
public:
    ErrorBox(std::u16string_view caption, std::u16string_view text)
        : font_(ui::kFontFace, ui::FormFontHeight(11, ui::Screen::PixelsPerInch())),
          scale_(ui::LayoutScale::ForTextHeight(font_.Measure(u"0").height)) {
        const auto& x = X();
        lineHeight_ = font_.Measure(u"0").height;
        // However long the text, the box fits the screen and its OK button stays on it: the X
        // screen's monitor, where the box is shown (under Wayland not the output's own pixels).
        const int chrome = scale_(3 * kMargin + kButtonHeight + kFrameReserve);
        const int room = std::max(lineHeight_, PrimaryMonitor().height - chrome);
        lines_ = ui::WrapText(
            text, [this](std::u16string_view piece) { return font_.Measure(piece).width; },
            scale_(kMaxTextWidth), static_cast<std::size_t>(room / std::max(1, lineHeight_)));
        int textWidth = 0;
        for (const auto& line : lines_) textWidth = std::max(textWidth, font_.Measure(line).width);
        const int textHeight = lineHeight_ * static_cast<int>(lines_.size());
        textLeft_ = scale_(kMargin + kIcon + kGap);
        textTop_ = scale_(kMargin) + std::max(0, (scale_(kIcon) - textHeight) / 2);
        width_ =
            std::max(textLeft_ + textWidth + scale_(kMargin), scale_(kButtonWidth + 2 * kMargin));
        const int body = std::max(scale_(kIcon), textHeight);
        button_ = {(width_ - scale_(kButtonWidth)) / 2, scale_(kMargin) + body + scale_(kMargin),
                   scale_(kButtonWidth), scale_(kButtonHeight)};
        height_ = button_.top + button_.height + scale_(kMargin);

        XSetWindowAttributes attributes{};
        attributes.background_pixmap = 0;
        attributes.event_mask = ExposureMask | KeyPressMask | ButtonPressMask | ButtonReleaseMask;
        window_.reset(XCreateWindow(x.display, x.root, 0, 0, static_cast<unsigned>(width_),
                                    static_cast<unsigned>(height_), 0, x.depth, InputOutput,
                                    x.visual, CWBackPixmap | CWEventMask, &attributes));
        if (!window_) throw base::Error(base::Failure::WindowNotCreated);
        const ::Window window = window_.get();
        SetIdentity(window, base::ToUtf8(caption));
        XSizeHints size{};
        size.flags = PMinSize | PMaxSize;
        size.min_width = size.max_width = width_;
        size.min_height = size.max_height = height_;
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
                           button_.Contains(event.xbutton.x, event.xbutton.y);
                Paint();
                break;
            case ButtonRelease:
                if (event.xbutton.button == Button1 && pressed_ &&
                    button_.Contains(event.xbutton.x, event.xbutton.y)) {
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
        const OffScreen buffer(window_.get(), width_, height_);
        XftDraw* draw = buffer.Draw();
        FillBox(draw, Rgb(240, 240, 240), {0, 0, width_, height_});
        PaintIcon(buffer.Target());
        for (std::size_t i = 0; i < lines_.size(); ++i) {
            DrawText(draw, Rgb(0, 0, 0), font_, textLeft_,
                     textTop_ + static_cast<int>(i) * lineHeight_, lines_[i]);
        }
        FillBox(draw, pressed_ ? Rgb(204, 228, 247) : Rgb(225, 225, 225), button_);
        Frame(draw, Rgb(0, 120, 215), button_);
        const int okWidth = font_.Measure(u"OK").width;
        DrawText(draw, Rgb(0, 0, 0), font_, button_.left + (button_.width - okWidth) / 2,
                 button_.top + (button_.height - lineHeight_) / 2, u"OK");
        buffer.Show();
    }

    // The error sign: a red disc with a white cross.
    void PaintIcon(Drawable target) const {
        const auto& x = X();
        const OwnedGc gc(XCreateGC(x.display, target, 0, nullptr));
        const int left = scale_(kMargin), top = scale_(kMargin), size = scale_(kIcon);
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
    ui::LayoutScale scale_;
    std::vector<std::u16string> lines_;
    int lineHeight_ = 0, textLeft_ = 0, textTop_ = 0, width_ = 0, height_ = 0;
    base::Bounds button_{};
    OwnedWindow window_;
    bool pressed_ = false;
    bool closed_ = false;
};

}  // namespace

bool ModalRunning() noexcept { return modalDepth > 0; }

void ShowErrorBox(std::u16string_view caption, std::u16string_view text) {
    ErrorBox box(caption, text);
    ++modalDepth;
    try {
        posix::RunUntil([&box] { return box.Closed(); });
    } catch (...) {
        --modalDepth;
        throw;
    }
    --modalDepth;
}

}  // namespace x11
