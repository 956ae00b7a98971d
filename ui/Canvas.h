#pragma once
// Drawing surfaces: a form's painting, the whole screen, or a bitmap.
#include <string_view>

#include "ui/Geometry.h"
#include "ui/Layout.h"

namespace ui {

class Bitmap;
class Font;
class Image;

class Canvas {
public:
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    void Fill(Bounds box, SysColour colour);
    void Text(int left, int top, std::u16string_view text, const Font& font, SysColour colour);
    // The image at (left, top), unscaled, clipped to clip.
    void Draw(int left, int top, const Image& image, Bounds clip);
    // A stretching copy of source's box onto this canvas's box (a plain copy when sizes agree).
    void StretchCopy(Bounds destination, const Canvas& source, Bounds sourceBox);

    void* NativeHandle() const noexcept { return dc_; }

protected:
    explicit Canvas(void* dc) noexcept : dc_(dc) {}
    ~Canvas() = default;
    void* dc_;
};

// The screen's device context, released when this goes.
class ScreenCanvas : public Canvas {
public:
    ScreenCanvas();
    ~ScreenCanvas();
};

// A bitmap selected into a memory device context for drawing, deselected when this goes.
class BitmapCanvas : public Canvas {
public:
    explicit BitmapCanvas(Bitmap& bitmap);
    ~BitmapCanvas();

private:
    void* previous_;
};

// A device context someone else owns (a form's painting).
class BorrowedCanvas : public Canvas {
public:
    explicit BorrowedCanvas(void* dc) noexcept : Canvas(dc) {}
};

}  // namespace ui
