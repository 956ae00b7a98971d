#pragma once
// A form's window as the compositor's client: one toplevel, its client area drawn by the
// program, windowed controls included; the seat's input handed to the form.
#include <optional>
#include <vector>

#include "ui/linux/Backend.h"
#include "ui/linux/PressTiming.h"
#include "ui/wayland/Client.h"
#include "ui/wayland/Toplevel.h"

namespace wayland {

class FormWindow final : public ui::Form::Native, public InputTarget {
public:
    FormWindow(ui::Form& owner, const ui::FormLayout& layout, const ui::Form* mainForm);
    ~FormWindow() override;

    void Show() override;
    void Hide() override;
    void Minimize() override;
    bool Visible() const override { return shown_; }
    int ClientWidth() const override { return window_ ? window_->Width() : 0; }
    void SetClientWidth(int width) override;
    void Destroy() noexcept override;
    bool Destroyed() const noexcept override { return !window_; }
    void Invalidate(base::Bounds box) noexcept override;
    void Add(ui::WindowedControl& control) override { windowed_.push_back(&control); }
    void Remove(const ui::WindowedControl& control) noexcept override;

    void PointerAt(double x, double y) override;
    void PointerButton(bool left, bool press, double x, double y, std::uint32_t time) override;
    void Key(const KeyPress& key) override;
    void KeyboardFocus(bool) override {}

    Toplevel* Window() const noexcept { return window_.get(); }

private:
    void Paint(const raster::Target& target);
    void Activated(bool active);
    // The main form's window, which every other one belongs to; none for the main form itself.
    const Toplevel* Parent() const noexcept;
    int Pixels(double logical) const noexcept;

    const ui::Form* mainForm_;
    std::unique_ptr<Toplevel> window_;
    bool shown_ = false;
    bool minimised_ = false;
    std::vector<ui::WindowedControl*> windowed_;
    ui::PressTiming presses_;
};

// The form's window, for the windows that belong to it.
const Toplevel* ToplevelOf(const ui::Form& form) noexcept;

}  // namespace wayland
