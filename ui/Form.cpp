// What a form is on every system: its scale, its graphic controls and how they are painted, which
// form is the main one, what closing it does, the cursor, the restore, its timers' ticks, the
// settings' announcement. Creating, showing and painting its window are each system's own.
#include "ui/Form.h"

#include <algorithm>
#include <utility>

#include "ui/Application.h"
#include "ui/Canvas.h"
#include "ui/Font.h"
#include "ui/GraphicControl.h"
#include "ui/Screen.h"
#include "ui/Timer.h"

namespace ui {

LayoutScale Form::ScaleFor(const FormLayout& layout) {
    const Font formFont(kFontFace, FormFontHeight(layout.fontHeight, Screen::PixelsPerInch()));
    return LayoutScale::ForTextHeight(formFont.Measure(u"0").height);
}

Form::Form(const FormLayout& layout) : scale_(ScaleFor(layout)), background_(layout.background) {
    Application& app = App();
    const Form* mainForm = app.MainForm();
    native_ = CreateNative(layout, mainForm);
    if (!mainForm) app.SetMainForm(this);  // the first form created is the main form
}

Form::~Form() {
    if (IsMainForm()) App().SetMainForm(nullptr);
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

Cursor Form::CursorAt(int x, int y) const noexcept {
    const GraphicControl* control = controls_.At(x, y);
    return control ? control->GetCursor() : Cursor::Arrow;
}

void Form::SetMinimised(bool minimised) {
    const bool wasMinimised = std::exchange(minimised_, minimised);
    if (wasMinimised && !minimised && Visible() && OnRestore) App().Dispatch(OnRestore);
}

void Form::Add(Timer& timer) { timers_.push_back(&timer); }

void Form::Remove(const Timer& timer) noexcept { std::erase(timers_, &timer); }

bool Form::DeliverTick(const Timer* timer) const {
    const auto found = std::find(timers_.begin(), timers_.end(), timer);
    if (found == timers_.end()) return false;
    Timer* const ticked = *found;
    App().Dispatch([ticked] { ticked->Tick(); });
    return true;
}

void Form::SettingsAnnounced() const {
    if (!IsMainForm()) return;
    const Application& app = App();
    app.Dispatch([&app] { app.SettingsChanged(); });
}

}  // namespace ui
