#pragma once
// A font the controls and the forms' texts are drawn in.
//
// Each system supplies Native, the constructor (the face, or the system's nearest to it) and
// Measure.
// On Linux they are written once in ui/linux/, each passed on to the backend of the session's
// window system (ui/linux/Backend.h).
#include <memory>
#include <string_view>

namespace ui {

struct TextSize {
    int width = 0;
    int height = 0;
};

// A regular font of the given face and character height in pixels.
class Font {
public:
    Font(std::u16string_view face, int pixelHeight);
    ~Font();
    Font(Font&&) noexcept;
    Font& operator=(Font&&) noexcept;

    // The box of one line of text in this font.
    TextSize Measure(std::u16string_view text) const;

    struct Native;
    const Native& GetNative() const noexcept { return *native_; }

private:
    std::unique_ptr<Native> native_;
};

}  // namespace ui
