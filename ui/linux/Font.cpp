// A Linux font: opened by the session's window system, from fontconfig's faces.
#include "ui/Font.h"

#include <fontconfig/fontconfig.h>

#include "ui/linux/Backend.h"

namespace ui {

namespace {

// The windows are laid out for Tahoma. Fontconfig does not list the free Tahoma that comes with
// Wine's fonts, so the program adds it for itself alone; without it fontconfig's best match
// stands in.
void AddTahoma() {
    static const bool added = [] {
        for (const char* file :
             {"/usr/share/wine/fonts/tahoma.ttf", "/usr/share/wine/fonts/tahomabd.ttf"}) {
            FcConfigAppFontAddFile(nullptr, reinterpret_cast<const FcChar8*>(file));
        }
        return true;
    }();
    (void)added;
}

std::unique_ptr<Font::Native> Opened(std::u16string_view face, int pixelHeight) {
    AddTahoma();
    return Windowing().OpenFont(face, pixelHeight);
}

}  // namespace

Font::Font(std::u16string_view face, int pixelHeight) : native_(Opened(face, pixelHeight)) {}

Font::~Font() = default;
Font::Font(Font&&) noexcept = default;
Font& Font::operator=(Font&&) noexcept = default;

TextSize Font::Measure(std::u16string_view text) const { return native_->Measure(text); }

}  // namespace ui
