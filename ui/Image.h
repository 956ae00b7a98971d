#pragma once
// A JPEG or PNG picture from the program's resources, decoded by the system and brought to its
// layout's scale.
//
// Each system supplies Native (the picture as its canvas draws it) and the constructor: the
// resource read, decoded and brought to the scale through ScalePicture.
// On Linux they are written once in ui/linux/, each passed on to the backend of the session's
// window system (ui/linux/Backend.h).
#include <memory>
#include <string_view>

#include "ui/LayoutScale.h"

namespace ui {

class Image {
public:
    // At the design's scale every pixel is the file's own; any other scale follows ScalePicture.
    Image(std::u16string_view resourceName, const LayoutScale& scale);
    ~Image();
    Image(Image&&) noexcept;
    Image& operator=(Image&&) noexcept;

    int Width() const noexcept { return width_; }
    int Height() const noexcept { return height_; }

    struct Native;
    const Native& GetNative() const noexcept { return *native_; }

private:
    std::unique_ptr<Native> native_;
    int width_ = 0;
    int height_ = 0;
};

}  // namespace ui
