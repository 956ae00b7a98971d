#pragma once
// The graphic controls of a form: where each lies, the order they are painted in, and which one a
// press and its release have clicked. Each system's form feeds it the left button's presses and
// releases and paints through it.
#include <vector>

#include "ui/ClickRule.h"

namespace ui {

class Canvas;
class GraphicControl;

class GraphicControls {
public:
    void Add(GraphicControl& control);
    void Remove(const GraphicControl& control) noexcept;

    // The topmost visible control at the point of the client area, if any.
    GraphicControl* At(int x, int y) const noexcept;
    // Every visible control, in the order they were created: later ones lie above.
    void Paint(Canvas& canvas) const;

    // A left press (LeftDown, or LeftDoubleClick for the second press of a double click). True
    // when it landed on a control, which then gets the release wherever it falls.
    bool Press(int x, int y, MouseEvent kind);
    // The left button's release: clicks the pressed control when the press armed a click and
    // the pointer is still over it. What the click's handler throws is reported there.
    void Release(int x, int y);

private:
    std::vector<GraphicControl*> controls_;
    GraphicControl* pressed_ = nullptr;
    ClickRule click_;
};

}  // namespace ui
