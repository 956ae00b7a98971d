/*
 * Ties a control to its form: construction scales the design box and registers the control,
 * destruction unregisters it, so the form must outlive it.
 */
#include "ui/GraphicControl.h"

#include "ui/Form.h"

namespace ui {

GraphicControl::GraphicControl(Form& owner, base::Bounds bounds, bool visible, Cursor cursor)
    : owner_(owner), bounds_(owner.Scale()(bounds)), visible_(visible), cursor_(cursor) {
    owner_.Add(*this);
}

GraphicControl::~GraphicControl() { owner_.Remove(*this); }

void GraphicControl::SetWidth(int width) {
    SetBounds({bounds_.left, bounds_.top, width, bounds_.height});
}

void GraphicControl::SetHeight(int height) {
    SetBounds({bounds_.left, bounds_.top, bounds_.width, height});
}

void GraphicControl::SetBounds(base::Bounds bounds) {
    // The old box is marked before it is overwritten, otherwise a control that shrinks leaves its
    // former pixels behind.
    Invalidate();
    bounds_ = bounds;
    Invalidate();
}

void GraphicControl::Invalidate() const {
    if (visible_) owner_.Invalidate(bounds_);
}

}  // namespace ui
