// What a form is on every system: its graphic controls. Creating, showing and painting its window
// are each system's own.
#include "ui/Form.h"

#include "ui/GraphicControl.h"

namespace ui {

void Form::Add(GraphicControl& control) {
    controls_.Add(control);
    Invalidate(control.GetBounds());
}

void Form::Remove(const GraphicControl& control) noexcept { controls_.Remove(control); }

}  // namespace ui
