/*
 * Starts the program on Windows and pumps its messages until it quits. Initialize comes first,
 * since it sets the title that Report puts on its error boxes; Run then shows the main form and
 * dispatches messages, or returns at once where there is no form.
 */
#include "ui/Application.h"

#include "base/Error.h"
#include "ui/AppTitle.h"
#include "ui/Form.h"
#include "ui/Texts.h"
#include "ui/win32/ErrorBox.h"
#include "ui/win32/Native.h"
#include "ui/win32/Win32.h"

namespace ui {

namespace {

std::u16string ExecutablePath() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        // A path cut short returns the full buffer size, so only a smaller length proves it whole;
        // otherwise 260 characters become 520, and so on. Failure returns 0 and yields an empty
        // path.
        if (length < path.size()) {
            path.resize(length);
            return win32::Utf16(path);
        }
        path.resize(path.size() * 2);
    }
}

// The main form's first show follows the launcher: maximised or minimised when it asks for that.
int FirstShowCommand() noexcept {
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    ::GetStartupInfoW(&startup);
    const int asked =
        (startup.dwFlags & STARTF_USESHOWWINDOW) ? startup.wShowWindow : SW_SHOWNORMAL;
    // Any other request, SW_HIDE included, becomes a normal window, so the form always appears.
    switch (asked) {
        case SW_SHOWMAXIMIZED: return SW_SHOWMAXIMIZED;
        case SW_SHOWMINNOACTIVE: return SW_SHOWMINNOACTIVE;
        default: return SW_SHOWNORMAL;
    }
}

}  // namespace

void Application::Initialize() {
    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_STANDARD_CLASSES};
    ::InitCommonControlsEx(&controls);
    title_ = AppTitleFromPath(ExecutablePath());
}

int Application::Run() {
    if (!mainForm_) return 0;
    const HWND main = WindowOf(*mainForm_);
    ::ShowWindow(main, FirstShowCommand());
    ::UpdateWindow(main);
    MSG message{};
    for (;;) {
        const BOOL got = ::GetMessageW(&message, nullptr, 0, 0);
        // 0 is WM_QUIT and -1 an error, which a plain truth test would take for a message.
        if (got == 0 || got == -1) break;
        // Tab and Enter move between the controls of forms that have any.
        const HWND root = ::GetAncestor(message.hwnd, GA_ROOT);
        // Messages for a top-level window itself, or for no window, skip this. One it handles is
        // already dispatched and must not be dispatched twice.
        if (root && root != message.hwnd && ::IsDialogMessageW(root, &message)) continue;
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
    return 0;
}

void Application::Report(std::u16string_view text) const { win32::ShowErrorBox(title_, text); }

void Application::ReportWithoutMemory() const noexcept {
    win32::ShowErrorBoxWithoutMemory(kOutOfMemoryText);
}

}  // namespace ui
