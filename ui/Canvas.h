#pragma once
// Drawing surfaces: a form's painting, the whole screen, or a bitmap.
#include <memory>
#include <string_view>

#include "base/Geometry.h"
#include "ui/Layout.h"

namespace ui {

class Bitmap;
class Font;
class Image;

class Canvas {
public:
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    void Fill(base::Bounds box, SysColour colour);
    void Text(int left, int top, std::u16string_view text, const Font& font, SysColour colour);
    // The image at (left, top), unscaled, clipped to clip.
    void Draw(int left, int top, const Image& image, base::Bounds clip);
    // A stretching copy of source's box onto this canvas's box (a plain copy when sizes agree).
    void StretchCopy(base::Bounds destination, const Canvas& source, base::Bounds sourceBox);

    struct Native;
    Native& GetNative() const noexcept { return *native_; }

protected:
    explicit Canvas(std::unique_ptr<Native> native) noexcept;
    ~Canvas();

private:
    std::unique_ptr<Native> native_;
};

// The whole screen, let go when this goes.
class ScreenCanvas : public Canvas {
public:
    ScreenCanvas();
};

// A bitmap held for drawing, let go when this goes: it can be read only while no canvas holds it.
class BitmapCanvas : public Canvas {
public:
    explicit BitmapCanvas(Bitmap& bitmap);
};

}  // namespace ui
