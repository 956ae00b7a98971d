// Tells how Windows sees a top-level window, which the X side cannot show (under Wine a
// minimised window is simply unmapped), after an optional ShowWindow command on it.
// Usage: window_state <title> [show command number]. The exit code holds 1 if a window has
// that title, 2 if it is visible and 4 if it is minimised.
#include <windows.h>

#include <cwchar>

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) return 0;
    const HWND window = ::FindWindowW(nullptr, argv[1]);
    if (window == nullptr) return 0;
    if (argc > 2) ::ShowWindow(window, static_cast<int>(std::wcstol(argv[2], nullptr, 10)));
    return 1 | (::IsWindowVisible(window) ? 2 : 0) | (::IsIconic(window) ? 4 : 0);
}
