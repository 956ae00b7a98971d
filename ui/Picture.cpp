#include "ui/Picture.h"

#include "ui/Canvas.h"
#include "ui/Form.h"

namespace ui {

Picture::Picture(Form& owner, const PictureLayout& layout)
    : GraphicControl(owner, layout.bounds, layout.visible, layout.cursor) {
    if (!layout.resource.empty()) image_.emplace(layout.resource, owner.Scale());
}

Bitmap& Picture::GetBitmap() {
    if (!bitmap_) bitmap_.emplace(Width(), Height());
    return *bitmap_;
}

void Picture::Paint(Canvas& canvas) const {
    // A run-time bitmap is never shown: the only one is the hidden capture surface.
    if (image_) canvas.Draw(GetBounds().left, GetBounds().top, *image_, GetBounds());
}

}  // namespace ui
