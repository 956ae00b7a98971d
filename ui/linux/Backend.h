#pragma once
// A Linux session's window systems, each a backend of the component layer: X11, and Wayland as
// the compositor's own client. One is chosen at the start and makes every native object; the
// component layer's calls reach it through the natives' virtual members. What the natives have
// in common (a form's timers, a bitmap's reads over its pixels) is written here once.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/Bitmap.h"
#include "ui/Canvas.h"
#include "ui/Font.h"
#include "ui/Form.h"
#include "ui/Image.h"
#include "ui/WindowedControl.h"
#include "ui/pixels/Pixels.h"
#include "ui/pixels/SurfaceView.h"
#include "ui/posix/EventLoop.h"

namespace ui {

class ScreenSource;

struct Font::Native {
    virtual ~Native() = default;
    virtual TextSize Measure(std::u16string_view text) const = 0;
};

// A picture as the backend's canvases draw it.
struct Image::Native {
    virtual ~Native() = default;
};

struct Canvas::Native {
    virtual ~Native() = default;
    virtual void Fill(base::Bounds box, SysColour colour) = 0;
    virtual void Text(int left, int top, std::u16string_view text, const Font& font,
                      SysColour colour) = 0;
    virtual void Draw(int left, int top, const Image& image, base::Bounds clip) = 0;
};

// The capture surface: pixels in the program's memory, which the system fills.
struct Bitmap::Native {
    virtual ~Native() = default;
    virtual pixels::SurfaceView View() const noexcept = 0;
    // Every page touched, by the program and by whatever writes the screen into it.
    virtual void Touch() = 0;
    bool prepared = false;
};

struct WindowedControl::Native {
    virtual ~Native() = default;
    virtual std::u16string Text() const = 0;
    virtual void SetText(std::u16string_view text) = 0;
};

// A form's window. Its timers are one source of the event loop, whatever the window system,
// added to the loop while the native lives.
struct Form::Native : posix::Source {
    explicit Native(Form& owner);
    virtual ~Native();
    Native(const Native&) = delete;
    Native& operator=(const Native&) = delete;

    virtual void Show() = 0;
    virtual void Hide() = 0;
    virtual void Minimize() = 0;
    virtual bool Visible() const = 0;
    virtual int ClientWidth() const = 0;
    virtual void SetClientWidth(int width) = 0;
    // The window gone; the main form's ends the program's loop.
    virtual void Destroy() noexcept = 0;
    virtual bool Destroyed() const noexcept = 0;
    virtual void Invalidate(base::Bounds box) noexcept = 0;
    virtual void Add(WindowedControl& control) = 0;
    virtual void Remove(const WindowedControl& control) noexcept = 0;

    void Schedule(Timer& timer);
    void Unschedule(const Timer& timer) noexcept;
    std::optional<posix::Clock::time_point> Deadline() const override;
    void Dispatch() override;

    // What the window system reports to its form, which keeps these to itself.
    void PaintClient(Canvas& canvas, int width, int height) const {
        form.PaintClient(canvas, width, height);
    }
    Cursor CursorAt(int x, int y) const noexcept { return form.CursorAt(x, y); }
    GraphicControls& Controls() noexcept { return form.controls_; }
    void SetMinimised(bool minimised) { form.SetMinimised(minimised); }

    Form& form;

private:
    struct Scheduled {
        const Timer* timer;
        posix::Clock::time_point due;
    };
    std::vector<Scheduled> timers_;
};

class Backend {
public:
    virtual ~Backend() = default;

    virtual std::unique_ptr<Font::Native> OpenFont(std::u16string_view face, int pixelHeight) = 0;
    // The picture with its transparent parts over black, the windows' background.
    virtual std::unique_ptr<Image::Native> MakeImage(const pixels::Pixels& picture) = 0;
    virtual std::unique_ptr<Bitmap::Native> MakeBitmap(int width, int height) = 0;
    // The window of the layout at the form's scale; mainForm: the form it belongs to, none for
    // the main form itself.
    virtual std::unique_ptr<Form::Native> MakeForm(Form& form, const FormLayout& layout,
                                                   const Form* mainForm) = 0;
    // The control inside its form's window; box is in the form's pixels.
    virtual std::unique_ptr<WindowedControl::Native> MakeControl(WindowedControl& control,
                                                                 Form& owner, ControlKind kind,
                                                                 base::Bounds box,
                                                                 std::u16string_view text,
                                                                 const Font& font) = 0;

    // The primary screen in the pixels a picture of it has, and the dpi the desktop asks for.
    virtual int ScreenWidth() = 0;
    virtual int ScreenHeight() = 0;
    virtual int PixelsPerInch() = 0;
    // Where this session's shots come from, made once.
    virtual std::unique_ptr<ScreenSource> SessionScreen() = 0;
    // Whether an X system tray can take a docked icon window.
    virtual bool CanDock() const noexcept = 0;

    // The desktop's word that the next window shown is the user's doing (a panel's click on
    // the tray icon): it may take the focus. Empty: no word.
    virtual void TakeActivationToken(const std::string& token) = 0;

    // The modal error box over the program's active window; returns when the user closes it.
    virtual void ShowErrorBox(std::u16string_view caption, std::u16string_view text) = 0;
};

// The session's window system, chosen on first use: Wayland where its display answers and
// SNIMAR_BACKEND does not ask for x11, else X11. A failure to reach either is thrown.
Backend& Windowing();

}  // namespace ui
