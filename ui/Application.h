#pragma once
// The application object: the forms, the message loop, the title and the standard error report.
//
// Each system supplies Initialize (its connection, the title from the executable's path), Run (the
// main form shown, the loop until it closes) and the report's two ways out: Report, which may throw
// for want of memory, and ReportWithoutMemory, which shows the fixed short text and needs none.
// Which text a failure gets, and when the fixed one stands in, is decided here.
// On Linux they are written once in ui/linux/, each passed on to the backend of the session's
// window system (ui/linux/Backend.h).
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ui {

class Form;

class Application {
public:
    Application();
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    void Initialize();
    // The main form owns the taskbar button; the other forms belong to it.
    void SetMainFormOnTaskBar(bool on) noexcept { mainFormOnTaskBar_ = on; }
    bool MainFormOnTaskBar() const noexcept { return mainFormOnTaskBar_; }

    // Creates a form; the first one becomes the main form.
    template <class F>
    void CreateForm(F*& reference) {
        auto form = std::make_unique<F>();
        reference = form.get();
        forms_.push_back(std::move(form));
    }

    // Shows the main form as the launcher asked and runs the message loop until it closes.
    // Returns the exit code.
    int Run();

    // Closes the forms, owned ones first. The entry calls it before the program's static objects
    // go, as the forms use some of them to the last.
    void DestroyForms() noexcept;

    Form* MainForm() const noexcept { return mainForm_; }
    const std::u16string& Title() const noexcept { return title_; }

    // Tells every listener that the user's settings may have changed: the system announced a
    // change, or the taskbar was re-created. Whoever keeps settings read from the system reads
    // them again. On Linux the locale is the program's environment, fixed at its start: no desktop
    // event there changes what a listener reads, so none announces.
    void AddSettingsListener(std::function<void()> listener);
    void SettingsChanged() const;

    // The standard error report: a modal box with the error icon and the error's text.
    void ShowException(const std::exception& error) const noexcept;
    // Runs a handler; whatever it throws is reported here and goes no further.
    template <class F>
    void Dispatch(F&& handler) const noexcept {
        try {
            handler();
        } catch (const std::exception& error) {
            ShowException(error);
        } catch (...) {
            ShowUnknownException();
        }
    }

private:
    friend class Form;
    void SetMainForm(Form* form) noexcept { mainForm_ = form; }
    // What the report says about a failure: our own text, or one for what the library raised.
    static std::u16string TextOf(const std::exception& error);
    void ShowUnknownException() const noexcept;
    void Report(std::u16string_view text) const;
    void ReportWithoutMemory() const noexcept;

    std::vector<std::unique_ptr<Form>> forms_;
    Form* mainForm_ = nullptr;
    bool mainFormOnTaskBar_ = false;
    std::u16string title_;
    std::vector<std::function<void()>> settingsListeners_;
};

// The one application object.
Application& App();

}  // namespace ui
