#pragma once
// A picture drawn from its top-left corner, clipped to the control's box, at the scale of the
// form's layout (at the design's, as the file has it). Its picture is either an image from the
// program's resources or a bitmap made at run time (the capture surface).
#include <optional>

#include "ui/Bitmap.h"
#include "ui/GraphicControl.h"
#include "ui/Image.h"

namespace ui {

class Picture : public GraphicControl {
public:
    Picture(Form& owner, const PictureLayout& layout);

    // The picture's bitmap; made at the control's current size when it has none yet.
    Bitmap& GetBitmap();

    void Paint(Canvas& canvas) const override;

private:
    std::optional<Image> image_;
    std::optional<Bitmap> bitmap_;
};

}  // namespace ui
