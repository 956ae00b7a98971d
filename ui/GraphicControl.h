#pragma once
// A control without a window of its own: its form draws it and hands it the mouse. Where controls
// overlap, the later one lies above: it is drawn later and hit first.
#include <functional>

#include "base/Geometry.h"
#include "ui/Layout.h"

namespace ui {

class Canvas;
class Form;

class GraphicControl {
public:
    GraphicControl(const GraphicControl&) = delete;
    GraphicControl& operator=(const GraphicControl&) = delete;
    virtual ~GraphicControl();

    base::Bounds GetBounds() const noexcept { return bounds_; }
    int Width() const noexcept { return bounds_.width; }
    int Height() const noexcept { return bounds_.height; }
    void SetWidth(int width);
    void SetHeight(int height);
    bool Visible() const noexcept { return visible_; }
    Cursor GetCursor() const noexcept { return cursor_; }

    // A left press on the control and a release within its box.
    std::function<void()> OnClick;

    virtual void Paint(Canvas& canvas) const = 0;

protected:
    GraphicControl(Form& owner, base::Bounds bounds, bool visible, Cursor cursor);
    void SetBounds(base::Bounds bounds);
    Form& Owner() const noexcept { return owner_; }
    void Invalidate() const;

private:
    Form& owner_;
    base::Bounds bounds_;
    bool visible_;
    Cursor cursor_;
};

}  // namespace ui
