/*
 * Draws a caption in a font of the form's scale and refits the control's box to the measured text,
 * once on construction and again whenever the caption changes.
 */
#include "ui/Label.h"

#include "ui/Canvas.h"
#include "ui/Form.h"

namespace ui {

Label::Label(Form& owner, const LabelLayout& layout)
    : GraphicControl(owner, layout.bounds, layout.visible, layout.cursor),
      caption_(layout.caption),
      font_(kFontFace, owner.Scale()(layout.fontHeight)),
      colour_(layout.colour) {
    AutoSize();
}

void Label::SetCaption(std::u16string_view caption) {
    if (caption_ == caption) return;
    caption_ = caption;
    AutoSize();
}

void Label::AutoSize() {
    const TextSize size = font_.Measure(caption_);
    base::Bounds bounds = GetBounds();
    bounds.width = size.width;
    bounds.height = size.height;
    SetBounds(bounds);
    // The form may widen to fit the text, so it gets the new box; a hidden label must not widen
    // it.
    if (Visible()) Owner().HoldText(bounds);
}

void Label::Paint(Canvas& canvas) const {
    canvas.Text(GetBounds().left, GetBounds().top, caption_, font_, colour_);
}

}  // namespace ui
