/*
 * Turns Win32 error codes into trimmed text and into base::Error exceptions that carry code and
 * text.
 */
#include "base/win32/Kernel.h"

#include <utility>

#include "base/Error.h"

namespace win32 {

std::u16string SystemMessage(DWORD code) {
    wchar_t* buffer = nullptr;
    // With ALLOCATE_BUFFER the system stores the address of its own buffer through the cast
    // pointer, so LocalFree may release it only after the copy.
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::u16string text = length ? Utf16({buffer, length}) : std::u16string();
    if (buffer) ::LocalFree(buffer);
    while (!text.empty() && (text.back() == u'\n' || text.back() == u'\r' || text.back() == u' ')) {
        text.pop_back();
    }
    return text;
}

void ThrowLastError(base::Failure kind, std::vector<std::u16string> details) {
    // Read first, because the calls inside SystemMessage can replace the thread's last error.
    const DWORD code = ::GetLastError();
    base::SystemReason reason;
    if (code != ERROR_SUCCESS) reason = {code, SystemMessage(code)};
    throw base::Error(kind, std::move(details), std::move(reason));
}

}  // namespace win32
