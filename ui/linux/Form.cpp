// A Linux form's window: whichever window system the session has makes it and does what it is
// asked.
#include "ui/Form.h"

#include "ui/linux/Backend.h"

namespace ui {

// The delete stands where Native is a complete type; its virtual destructor then runs the
// backend's own.
void Form::NativeDeleter::operator()(Native* native) const noexcept { delete native; }

std::unique_ptr<Form::Native, Form::NativeDeleter> Form::CreateNative(const FormLayout& layout,
                                                                      const Form* mainForm) {
    // MakeForm's pointer has the default deleter, so ownership moves by release() into one with
    // NativeDeleter.
    return std::unique_ptr<Native, NativeDeleter>(
        Windowing().MakeForm(*this, layout, mainForm).release());
}

void Form::Show() { native_->Show(); }
void Form::Hide() { native_->Hide(); }
void Form::Minimize() { native_->Minimize(); }
bool Form::Visible() const { return native_->Visible(); }
int Form::ClientWidth() const { return native_->ClientWidth(); }
void Form::SetClientWidth(int width) { native_->SetClientWidth(width); }
// Asks for the window's end but keeps native_ itself: Application::Run still calls Destroyed() on
// it to learn that the loop is over.
void Form::Destroy() noexcept { native_->Destroy(); }
void Form::Invalidate(base::Bounds box) const noexcept { native_->Invalidate(box); }
void Form::Add(WindowedControl& control) { native_->Add(control); }
void Form::Remove(const WindowedControl& control) noexcept { native_->Remove(control); }

}  // namespace ui
