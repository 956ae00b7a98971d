// A Linux program's start, loop and report, whatever its window system: the backend chosen for
// the session is made at the start, and shows the report's box.
#include "ui/Application.h"

#include <malloc.h>
#include <unistd.h>

#include <clocale>
#include <string>
#include <string_view>

#include "base/Error.h"
#include "ui/AppTitle.h"
#include "ui/Form.h"
#include "ui/Texts.h"
#include "ui/linux/Backend.h"
#include "ui/linux/ReportLine.h"
#include "ui/posix/EventLoop.h"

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

void ReportLine(std::u16string_view title, std::u16string_view text) noexcept {
    try {
        const std::string line =
            base::ToUtf8(title) + ": " + base::ToUtf8(base::EscapeControls(text)) + "\n";
        (void)!::write(STDERR_FILENO, line.data(), line.size());
    } catch (...) {
        // No memory even for the line.
    }
}

void Application::Initialize() {
    // The user's language for the system's error texts and the input method; dates are read
    // through their own locale object.
    std::setlocale(LC_ALL, "");
    // Large blocks (a capture's write buffer) go back to the system when freed, instead of the C
    // library keeping them for later: a waiting program holds its capture surface and no more.
    ::mallopt(M_MMAP_THRESHOLD, 256 * 1024);
    title_ = AppTitleFromPath(ExecutablePath());
    Windowing();  // no display is a failure of the start, reported as such
}

int Application::Run() {
    if (!mainForm_) return 0;
    mainForm_->Show();
    // What the start decoded and laid out and then let go goes back to the system: the waiting
    // program keeps only what it holds.
    ::malloc_trim(0);
    posix::RunUntil([this] { return mainForm_ == nullptr || mainForm_->GetNative().Destroyed(); });
    return 0;
}

void Application::Report(std::u16string_view text) const {
    ReportLine(title_, text);
    try {
        Windowing().ShowErrorBox(title_, text);
    } catch (...) {
        // No display to show it on: the line is all the user gets.
    }
}

void Application::ReportWithoutMemory() const noexcept { Report(kOutOfMemoryText); }

}  // namespace ui
