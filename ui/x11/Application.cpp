#include "ui/Application.h"

#include <malloc.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <string>

#include "base/Error.h"
#include "ui/AppTitle.h"
#include "ui/Form.h"
#include "ui/x11/ErrorBox.h"
#include "ui/x11/EventLoop.h"
#include "ui/x11/Native.h"

namespace ui {

namespace {

std::u16string ExecutablePath() {
    std::string path(256, '\0');
    for (;;) {
        const ssize_t length = ::readlink("/proc/self/exe", path.data(), path.size());
        if (length < 0) return u"";
        if (static_cast<std::size_t>(length) < path.size()) {
            path.resize(static_cast<std::size_t>(length));
            return base::FromUtf8(path);
        }
        path.resize(path.size() * 2);
    }
}

}  // namespace

void Application::Initialize() {
    // The user's language for the system's error texts and the input method; dates are read
    // through their own locale object.
    std::setlocale(LC_ALL, "");
    // Large blocks (a capture's write buffer) go back to the system when freed, instead of the C
    // library keeping them for later: a waiting program holds its capture surface and no more.
    ::mallopt(M_MMAP_THRESHOLD, 256 * 1024);
    XSetLocaleModifiers("");
    title_ = AppTitleFromPath(ExecutablePath());
    x11::X();  // no display is a failure of the start, reported as such
}

int Application::Run() {
    if (!mainForm_) return 0;
    mainForm_->Show();
    x11::RunUntil([this] { return mainForm_ == nullptr || !mainForm_->GetNative().window; });
    return 0;
}

void Application::ShowException(const std::exception& error) const noexcept {
    const auto* own = dynamic_cast<const base::Error*>(&error);
    const std::u16string text = own ? own->Message() : base::FromUtf8(error.what());
    // Also a line in the program's output, where a terminal or a journal keeps it.
    std::fprintf(stderr, "%s: %s\n", base::ToUtf8(title_).c_str(), base::ToUtf8(text).c_str());
    std::fflush(stderr);
    try {
        x11::ShowErrorBox(title_, text);
    } catch (...) {
        // No display to show it on: the line above is all the user gets.
    }
}

}  // namespace ui
