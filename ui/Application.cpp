// What the application object is on every system: the forms' lifetime, the settings listeners,
// the text of a failure's report and the stand-in when there is no memory for it. The loop, the
// title and the report box are each system's own.
#include "ui/Application.h"

#include <new>

#include "base/Error.h"
#include "ui/Form.h"
#include "ui/Texts.h"

namespace ui {

Application& App() {
    static Application application;
    return application;
}

Application::Application() = default;

Application::~Application() { DestroyForms(); }

void Application::DestroyForms() noexcept {
    // Owned forms first, the main form last: it owns their windows.
    while (!forms_.empty()) forms_.pop_back();
    mainForm_ = nullptr;
}

void Application::AddSettingsListener(std::function<void()> listener) {
    settingsListeners_.push_back(std::move(listener));
}

void Application::SettingsChanged() const {
    for (const auto& listener : settingsListeners_) listener();
}

std::u16string Application::TextOf(const std::exception& error) {
    if (const auto* own = dynamic_cast<const base::Error*>(&error)) return ErrorText(*own);
    if (dynamic_cast<const std::bad_alloc*>(&error)) return ErrorText(base::Failure::OutOfMemory);
    return base::FromUtf8(error.what());
}

void Application::ShowException(const std::exception& error) const noexcept {
    try {
        Report(TextOf(error));
    } catch (...) {
        // Not even memory for the text: the short one, shown by means that need none.
        ReportWithoutMemory();
    }
}

void Application::ShowUnknownException() const noexcept {
    ShowException(base::Error(base::Failure::Unexpected));
}

}  // namespace ui
