// What the application object is on every system: the forms' lifetime, the settings listeners,
// the report of an unknown failure. The loop, the title and the report box are each system's own.
#include "ui/Application.h"

#include "base/Error.h"
#include "ui/Form.h"

namespace ui {

Application& App() {
    static Application application;
    return application;
}

Application::Application() = default;

Application::~Application() {
    // Owned forms first, the main form last: it owns their windows.
    while (!forms_.empty()) forms_.pop_back();
}

void Application::AddSettingsListener(std::function<void()> listener) {
    settingsListeners_.push_back(std::move(listener));
}

void Application::SettingsChanged() const {
    for (const auto& listener : settingsListeners_) listener();
}

void Application::ShowUnknownException() const noexcept {
    ShowException(base::Error(u"Непредвиденная ошибка."));
}

}  // namespace ui
