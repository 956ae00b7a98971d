// Tells every top-level window that the taskbar was created again, as Windows does after the
// shell restarts. Wine never sends it on its own.
#include <windows.h>

int wmain() {
    const UINT message = ::RegisterWindowMessageW(L"TaskbarCreated");
    DWORD_PTR result = 0;
    return ::SendMessageTimeoutW(HWND_BROADCAST, message, 0, 0, SMTO_ABORTIFHUNG, 5000, &result)
               ? 0
               : 1;
}
