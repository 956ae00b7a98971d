#pragma once
// A drawing surface: a form's painting.
//
// Each system supplies Native and the three drawing calls, and a canvas of its own kind over
// whatever its form paints into, handing the constructor its Native.
// On Linux they are written once in ui/linux/, each passed on to the backend of the session's
// window system (ui/linux/Backend.h).
#include <memory>
#include <string_view>

#include "base/Geometry.h"
#include "ui/Layout.h"

namespace ui {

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

    struct Native;
    Native& GetNative() const noexcept { return *native_; }

protected:
    explicit Canvas(std::unique_ptr<Native> native) noexcept;
    ~Canvas();

private:
    std::unique_ptr<Native> native_;
};

}  // namespace ui
