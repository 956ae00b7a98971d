/*
 * Holds borrowed pointers to controls in the order they were added, paints them forwards and
 * searches them backwards, and carries the pressed control from Press to Release.
 */
#include "ui/GraphicControls.h"

#include <algorithm>
#include <utility>

#include "ui/Application.h"
#include "ui/GraphicControl.h"

namespace ui {

void GraphicControls::Add(GraphicControl& control) { controls_.push_back(&control); }

void GraphicControls::Remove(const GraphicControl& control) noexcept {
    std::erase(controls_, &control);
    // Destroying a control between press and release would otherwise leave Release with a dangling
    // pointer.
    if (pressed_ == &control) pressed_ = nullptr;
}

GraphicControl* GraphicControls::At(int x, int y) const noexcept {
    for (auto it = controls_.rbegin(); it != controls_.rend(); ++it) {
        if ((*it)->Visible() && (*it)->GetBounds().Contains(x, y)) return *it;
    }
    return nullptr;
}

void GraphicControls::Paint(Canvas& canvas) const {
    for (const GraphicControl* control : controls_) {
        if (control->Visible()) control->Paint(canvas);
    }
}

bool GraphicControls::Press(int x, int y, MouseEvent kind) {
    pressed_ = At(x, y);
    click_.Reset();
    if (pressed_) click_.Feed(kind);
    return pressed_ != nullptr;
}

void GraphicControls::Release(int x, int y) {
    // The press is forgotten before the handler runs, so code reached from the handler finds none
    // pending.
    GraphicControl* pressed = std::exchange(pressed_, nullptr);
    const bool clicked = click_.Feed(MouseEvent::LeftUp);
    if (pressed && clicked && pressed->OnClick && pressed->GetBounds().Contains(x, y)) {
        App().Dispatch(pressed->OnClick);
    }
}

}  // namespace ui
