// The X11 backend: X's own windows, drawn by Xft and the X server, and the session's screen as an
// X program sees it (ui/linux/XSession.h).
#include "ui/linux/X11Backend.h"

#include <X11/Xlib.h>
#include <unistd.h>

#include "base/Error.h"
#include "base/Text.h"
#include "ui/Application.h"
#include "ui/Texts.h"
#include "ui/linux/ReportLine.h"
#include "ui/linux/XSession.h"
#include "ui/x11/ErrorBox.h"
#include "ui/x11/Native.h"
#include "ui/x11/Screen.h"

namespace ui {

namespace {

// The X server went away or the connection broke: nothing can be shown any more, Xlib must not
// be called again, and it must not get control back. Ends the program at once: the windows'
// destructors would talk to the display.
int LostDisplay(Display* display) {
    const char* name = DisplayString(display);
    ReportLine(App().Title(),
               ErrorText(base::Failure::DisplayLost, {base::FromUtf8(name ? name : "")}));
    ::_exit(1);
}

class X11Backend final : public Backend {
public:
    X11Backend() {
        // The input method's modifiers from XMODIFIERS, in the locale the program just took.
        XSetLocaleModifiers("");
        x11::X();
        XSetIOErrorHandler(LostDisplay);
    }

    std::unique_ptr<Font::Native> OpenFont(std::u16string_view face, int pixelHeight) override {
        return std::make_unique<x11::XftFontNative>(face, pixelHeight);
    }
    std::unique_ptr<Image::Native> MakeImage(const pixels::Pixels& picture) override {
        return std::make_unique<x11::PixmapImage>(picture);
    }
    std::unique_ptr<Bitmap::Native> MakeBitmap(int width, int height) override {
        return std::make_unique<x11::ScreenBitmap>(width, height);
    }
    std::unique_ptr<Form::Native> MakeForm(Form& form, const FormLayout& layout,
                                           const Form* mainForm) override {
        return std::make_unique<x11::FormWindow>(form, layout, mainForm);
    }
    std::unique_ptr<WindowedControl::Native> MakeControl(WindowedControl& control, Form& owner,
                                                         ControlKind kind, base::Bounds box,
                                                         std::u16string_view text,
                                                         const Font& font) override {
        return std::make_unique<x11::ControlWindow>(control, owner, kind, box, text, font);
    }

    int ScreenWidth() override { return XSessionScreenWidth(); }
    int ScreenHeight() override { return XSessionScreenHeight(); }
    int PixelsPerInch() override { return x11::PixelsPerInch(); }
    std::unique_ptr<ScreenSource> SessionScreen() override { return XSessionScreen(); }
    bool CanDock() const noexcept override { return true; }
    // X window managers take the focus from the click itself.
    void TakeActivationToken(const std::string&) override {}

    void ShowErrorBox(std::u16string_view caption, std::u16string_view text) override {
        x11::ShowErrorBox(caption, text);
    }
};

}  // namespace

std::unique_ptr<Backend> MakeX11Backend() { return std::make_unique<X11Backend>(); }

}  // namespace ui
