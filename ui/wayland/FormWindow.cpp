#include "ui/wayland/FormWindow.h"

#include <algorithm>
#include <cmath>

#include "base/Text.h"
#include "ui/Application.h"
#include "ui/linux/ErrorBoxLayout.h"
#include "ui/linux/VirtualKeys.h"
#include "ui/wayland/Natives.h"

namespace wayland {

FormWindow::FormWindow(ui::Form& owner, const ui::FormLayout& layout, const ui::Form* mainForm)
    : Native(owner), mainForm_(mainForm) {
    const ui::LayoutScale& scale = owner.Scale();
    Toplevel::Events events;
    events.paint = [this](const raster::Target& target) { Paint(target); };
    events.close = [this] {
        if (!ui::ModalRunning()) this->form.Close();
    };
    events.activated = [this](bool active) { Activated(active); };
    window_ = std::make_unique<Toplevel>(std::u16string(layout.caption), scale(layout.clientWidth),
                                         scale(layout.clientHeight), Client::Get().OutputScale(),
                                         std::move(events), *this);
}

FormWindow::~FormWindow() = default;

const Toplevel* ToplevelOf(const ui::Form& form) noexcept {
    return static_cast<const FormWindow&>(form.GetNative()).Window();
}

const Toplevel* FormWindow::Parent() const noexcept {
    return mainForm_ ? ToplevelOf(*mainForm_) : nullptr;
}

void FormWindow::Show() {
    if (!window_) return;
    if (!shown_) {
        window_->Map(Parent());
        shown_ = true;
        window_->ActivateAsGiven();
    } else {
        window_->SetParent(Parent());
        window_->Activate();
    }
    if (minimised_) {
        // Brought back by the program: no compositor says when a window leaves the task list.
        minimised_ = false;
        SetMinimised(false);
    }
}

void FormWindow::Hide() {
    if (!window_ || !shown_) return;
    window_->Unmap();
    shown_ = false;
}

void FormWindow::Minimize() {
    if (!window_) return;
    if (!shown_) {
        // Never shown between: the compositor makes it, then takes it to the task list.
        window_->Map(Parent());
        shown_ = true;
    }
    window_->Minimize();
    minimised_ = true;
    SetMinimised(true);
}

void FormWindow::Activated(bool active) {
    // xdg-shell tells no minimised state: a minimised window that becomes active again was
    // brought back from the task list.
    if (active && minimised_) {
        minimised_ = false;
        SetMinimised(false);
    }
}

void FormWindow::SetClientWidth(int width) {
    if (window_) window_->Resize(width, window_->Height());
}

void FormWindow::Destroy() noexcept { window_.reset(); }

void FormWindow::Invalidate(base::Bounds box) noexcept {
    if (window_ && shown_ && box.width > 0 && box.height > 0) window_->Invalidate();
}

void FormWindow::Remove(const ui::WindowedControl& control) noexcept {
    std::erase(windowed_, &control);
}

void FormWindow::Paint(const raster::Target& target) {
    {
        TargetCanvas canvas(target);
        PaintClient(canvas, target.width, target.height);
    }
    for (const ui::WindowedControl* control : windowed_) {
        static_cast<const DrawnControl&>(control->GetNative()).Paint(target);
    }
}

int FormWindow::Pixels(double logical) const noexcept {
    return window_ ? window_->Pixels(logical) : 0;
}

void FormWindow::PointerAt(double x, double y) {
    if (!window_) return;
    const ui::Cursor cursor = CursorAt(Pixels(x), Pixels(y));
    Client::Get().SetShape(window_->Surface(),
                           cursor == ui::Cursor::Hand ? Shape::Hand : Shape::Arrow);
}

void FormWindow::PointerButton(bool left, bool press, double x, double y, std::uint32_t time) {
    if (ui::ModalRunning()) return;
    if (!left) {
        if (press) presses_.Reset();
        return;
    }
    const int px = Pixels(x), py = Pixels(y);
    if (press) {
        Controls().Press(px, py, presses_.Press(px, py, time));
    } else {
        Controls().Release(px, py);
    }
}

void FormWindow::Key(const KeyPress& key) {
    if (ui::ModalRunning()) return;
    presses_.Reset();
    if (!form.OnKeyDown) return;
    ui::KeyCode code = ui::VirtualKeyOf(key.sym);
    if (code == 0) return;
    form.OnKeyDown(code, key.shift);
}

}  // namespace wayland
