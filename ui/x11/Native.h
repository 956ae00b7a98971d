#pragma once
// What the component layer's objects hold on the X11 side: the one home of its native data.
#include <X11/Xft/Xft.h>
#include <X11/extensions/XShm.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "ui/Bitmap.h"
#include "ui/Canvas.h"
#include "ui/ClickRule.h"
#include "ui/Font.h"
#include "ui/Form.h"
#include "ui/GraphicControl.h"
#include "ui/Image.h"
#include "ui/Timer.h"
#include "ui/WindowedControl.h"
#include "ui/pixels/SurfaceView.h"
#include "ui/posix/EventLoop.h"
#include "ui/x11/Draw.h"
#include "ui/x11/Keyboard.h"
#include "ui/linux/PressTiming.h"
#include "ui/x11/X11.h"

namespace x11 {

inline void CloseXftFont(XftFont* font) noexcept { XftFontClose(OpenedDisplay(), font); }
using OwnedXftFont = base::Owned<XftFont*, CloseXftFont>;

// A colour of the system's palette as Xft draws it (allocated once, kept for the process).
const XftColor& XftColourOf(ui::SysColour colour);
unsigned long PixelOf(ui::SysColour colour);

// An XImage in the screen's format, in a shared-memory segment when the server offers MIT-SHM.
class ScreenImage {
public:
    ScreenImage(int width, int height);
    ~ScreenImage();
    ScreenImage(const ScreenImage&) = delete;
    ScreenImage& operator=(const ScreenImage&) = delete;

    XImage& Image() const noexcept { return *image_; }
    // The image's pixels as plain memory.
    pixels::SurfaceView View() const noexcept;
    // Reads the screen's box at (x, y), the image's size, into the image.
    void ReadScreen(int x, int y);
    // Every page of the image touched by this process and, through a read, by the server: the
    // first read of a fresh segment costs the server several times a later one.
    void Touch();

private:
    XImage* image_ = nullptr;
    std::optional<XShmSegmentInfo> segment_;
};

}  // namespace x11

namespace ui {

struct Font::Native {
    x11::OwnedXftFont font;
    int ascent = 0;  // the baseline's distance from the top of the text box
    int height = 0;  // the text box's height as Windows counts it: winAscent + winDescent
};

struct Image::Native {
    x11::OwnedPixmap pixmap;  // in the screen's format
};

struct Bitmap::Native {
    std::optional<x11::ScreenImage> image;
    std::uint16_t bitsPerPixel = 0;
    bool prepared = false;
};

struct Canvas::Native {
    Drawable drawable = 0;  // a form's back buffer
    x11::OwnedGc gc;
    x11::OwnedXftDraw draw;
};

// A canvas over a drawable someone else owns (a form's back buffer).
class DrawableCanvas : public Canvas {
public:
    explicit DrawableCanvas(Drawable drawable);
};

struct WindowedControl::Native final : x11::EventHandler {
    explicit Native(WindowedControl& owner) : control(owner) {}
    void Handle(const XEvent& event) override;
    void Paint();
    void SetFocus(bool focus);
    void Key(const x11::TypedKey& key);
    void Repaint() const;

    WindowedControl& control;
    x11::OwnedWindow window;
    std::u16string text;
    std::size_t caret = 0;  // an edit's caret, in UTF-16 units
    bool button = false;    // a push button; otherwise an edit
    bool focused = false;
    bool pressed = false;  // a button held down by the mouse
};

struct Form::Native final : x11::EventHandler, posix::Source {
    explicit Native(Form& owner) : form(owner) {}
    ~Native();

    void Handle(const XEvent& event) override;
    std::optional<posix::Clock::time_point> Deadline() const override;
    void Dispatch() override;

    void Paint();
    void OnButton(const XButtonEvent& event, bool press);
    void OnKey(XKeyEvent& event);
    void Focus(std::size_t index);
    void SetCursorFor(int x, int y);
    void Schedule(Timer& timer);
    void Unschedule(const Timer& timer) noexcept;
    void OpenInput();
    // ICCCM's WM_STATE as the window manager set it; -1 when it has set none.
    long WmState() const;
    // The state the window manager gives the window when it is next mapped.
    void SetInitialState(int state);
    void PlaceAsBefore();

    Form& form;
    x11::OwnedWindow window;
    int width = 0, height = 0;  // the client area
    bool shown = false;         // shown by the program, minimised or not
    int initialState = NormalState;
    std::optional<XPoint> placed;            // where the client area was when last hidden
    std::vector<WindowedControl*> windowed;  // tab order
    std::optional<std::size_t> focused;      // of windowed
    struct Scheduled {
        const Timer* timer;
        posix::Clock::time_point due;
    };
    std::vector<Scheduled> timers;
    ui::PressTiming presses;
    Cursor shownCursor = Cursor::Arrow;
    XIC input = nullptr;
};

::Window WindowOf(const Form& form) noexcept;

// Whether a modal box holds the program: its other windows then take no input.
bool ModalRunning() noexcept;

}  // namespace ui
