#pragma once
#include <vector>

#include "ui/ClickRule.h"
#include "ui/Form.h"
#include "ui/GraphicControl.h"
#include "ui/Timer.h"
#include "ui/WindowedControl.h"
#include "ui/win32/Win32.h"

namespace ui {

struct Form::Native {
    explicit Native(Form& owner) : form(owner) {}

    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
    GraphicControl* ControlAt(int x, int y) const noexcept;
    void Paint();
    void Invalidate(Bounds box) const noexcept;

    Form& form;
    // Released, not destroyed, once the system has destroyed the window (an owned window goes
    // with its owner).
    win32::OwnedWindow window;
    SysColour background = SysColour::WindowText;
    std::vector<GraphicControl*> controls;  // creation order: later ones lie above
    std::vector<WindowedControl*> windowed;
    std::vector<Timer*> timers;
    GraphicControl* mouseTarget = nullptr;  // the control a left press landed on
    ClickRule click;
};

HWND WindowOf(const Form& form) noexcept;

}  // namespace ui
