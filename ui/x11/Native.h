#pragma once
// What the component layer's objects are on the X11 side: the X11 backend's natives, each over
// the seam's own, and the one home of their X data.
#include <X11/Xft/Xft.h>
#include <X11/extensions/XShm.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/ClickRule.h"
#include "ui/GraphicControl.h"
#include "ui/linux/Backend.h"
#include "ui/linux/PressTiming.h"
#include "ui/pixels/Pixels.h"
#include "ui/pixels/SurfaceView.h"
#include "ui/x11/Draw.h"
#include "ui/x11/Keyboard.h"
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

// A font as Xft draws it, with the text box Windows gives it.
struct XftFontNative final : ui::Font::Native {
    // The face, or fontconfig's nearest to it.
    XftFontNative(std::u16string_view face, int pixelHeight);
    ui::TextSize Measure(std::u16string_view text) const override;

    OwnedXftFont font;
    int ascent = 0;  // the baseline's distance from the top of the text box
    int height = 0;  // the text box's height as Windows counts it: winAscent + winDescent
};

const XftFontNative& XftFontOf(const ui::Font& font) noexcept;

// A picture in the screen's format, its transparent parts over black.
struct PixmapImage final : ui::Image::Native {
    explicit PixmapImage(const pixels::Pixels& picture);

    OwnedPixmap pixmap;
};

// The capture surface as an image the server writes the screen into.
struct ScreenBitmap final : ui::Bitmap::Native {
    ScreenBitmap(int width, int height) : image(width, height) {}
    pixels::SurfaceView View() const noexcept override { return image.View(); }
    void Touch() override { image.Touch(); }

    ScreenImage image;
};

ScreenImage& ScreenImageOf(ui::Bitmap& bitmap) noexcept;

// Drawing onto a drawable someone else owns (a form's back buffer).
struct DrawableCanvas final : ui::Canvas::Native {
    explicit DrawableCanvas(Drawable target);
    void Fill(base::Bounds box, ui::SysColour colour) override;
    void Text(int left, int top, std::u16string_view text, const ui::Font& font,
              ui::SysColour colour) override;
    void Draw(int left, int top, const ui::Image& image, base::Bounds clip) override;

    Drawable drawable = 0;
    OwnedGc gc;
    OwnedXftDraw draw;
};

// A canvas over a drawable someone else owns.
class BufferCanvas : public ui::Canvas {
public:
    explicit BufferCanvas(Drawable drawable);
};

// An edit or a push button: a child window of its form's, drawn as Windows draws them.
struct ControlWindow final : ui::WindowedControl::Native, EventHandler {
    ControlWindow(ui::WindowedControl& owner, ui::Form& form, ui::ControlKind kind,
                  base::Bounds box, std::u16string_view text, const ui::Font& font);
    ~ControlWindow() override;
    ControlWindow(const ControlWindow&) = delete;
    ControlWindow& operator=(const ControlWindow&) = delete;

    std::u16string Text() const override;
    void SetText(std::u16string_view text) override;

    void Handle(const XEvent& event) override;
    void Paint();
    void SetFocus(bool focus);
    void Key(const TypedKey& key);
    void Repaint() const;

    ui::WindowedControl& control;
    ui::Form& form;
    const ui::Font& font;
    OwnedWindow window;
    std::u16string text;
    std::size_t caret = 0;  // an edit's caret, in UTF-16 units
    bool button = false;    // a push button; otherwise an edit
    bool focused = false;
    bool pressed = false;  // a button held down by the mouse
};

ControlWindow& ControlOf(const ui::WindowedControl& control) noexcept;

// A form's top-level window.
struct FormWindow final : ui::Form::Native, EventHandler {
    FormWindow(ui::Form& owner, const ui::FormLayout& layout, const ui::Form* mainForm);
    ~FormWindow() override;

    void Show() override;
    void Hide() override;
    void Minimize() override;
    bool Visible() const override { return shown; }
    int ClientWidth() const override { return width; }
    void SetClientWidth(int clientWidth) override;
    void Destroy() noexcept override { window.reset(); }
    bool Destroyed() const noexcept override { return !window; }
    void Invalidate(base::Bounds box) noexcept override;
    void Add(ui::WindowedControl& control) override { windowed.push_back(&control); }
    void Remove(const ui::WindowedControl& control) noexcept override;

    void Handle(const XEvent& event) override;
    void Paint();
    void OnButton(const XButtonEvent& event, bool press);
    void OnKey(XKeyEvent& event);
    void Focus(std::size_t index);
    void SetCursorFor(int x, int y);
    void OpenInput();
    // ICCCM's WM_STATE as the window manager set it; -1 when it has set none.
    long WmState() const;
    // The state the window manager gives the window when it is next mapped.
    void SetInitialState(int state);
    void PlaceAsBefore();

    OwnedWindow window;
    int width = 0, height = 0;  // the client area
    bool shown = false;         // shown by the program, minimised or not
    int initialState = NormalState;
    std::optional<XPoint> placed;                // where the client area was when last hidden
    std::vector<ui::WindowedControl*> windowed;  // tab order
    std::optional<std::size_t> focused;          // of windowed
    ui::PressTiming presses;
    ui::Cursor shownCursor = ui::Cursor::Arrow;
    XIC input = nullptr;
};

::Window WindowOf(const ui::Form& form) noexcept;

}  // namespace x11
