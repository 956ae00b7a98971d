// What a form is on every system: its scale, its graphic controls and how they are painted, what
// closing it does. Creating, showing and painting its window are each system's own.
#include "ui/Form.h"

#include "ui/Application.h"
#include "ui/Canvas.h"
#include "ui/Font.h"
#include "ui/GraphicControl.h"
#include "ui/Screen.h"

namespace ui {

LayoutScale Form::ScaleFor(const FormLayout& layout) {
    const Font formFont(kFontFace, FormFontHeight(layout.fontHeight, Screen::PixelsPerInch()));
    return LayoutScale::ForTextHeight(formFont.Measure(u"0").height);
}

bool Form::IsMainForm() const { return App().MainForm() == this; }

void Form::Close() {
    if (IsMainForm()) {
        Destroy();
    } else {
        Hide();
    }
}

void Form::HoldText(base::Bounds text) {
    if (scale_.IsDesign()) return;
    const int wanted = text.left + text.width + scale_(kDesignTextMargin);
    if (wanted > ClientWidth()) SetClientWidth(wanted);
}

void Form::PaintClient(Canvas& canvas, int width, int height) const {
    canvas.Fill({0, 0, width, height}, background_);
    controls_.Paint(canvas);
}

void Form::Add(GraphicControl& control) {
    controls_.Add(control);
    Invalidate(control.GetBounds());
}

void Form::Remove(const GraphicControl& control) noexcept { controls_.Remove(control); }

}  // namespace ui
