#include "base/win32/Kernel.h"

#include "base/Error.h"

namespace win32 {

std::u16string SystemMessage(DWORD code) {
    wchar_t* buffer = nullptr;
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::u16string text =
        length ? Utf16({buffer, length}) : u"Код ошибки " + Utf16(std::to_wstring(code)) + u".";
    if (buffer) ::LocalFree(buffer);
    while (!text.empty() && (text.back() == u'\n' || text.back() == u'\r' || text.back() == u' ')) {
        text.pop_back();
    }
    return text;
}

void ThrowLastError(std::u16string_view what) {
    const DWORD code = ::GetLastError();
    std::u16string message(what);
    if (code != ERROR_SUCCESS) message += u" " + SystemMessage(code);
    throw base::Error(message);
}

}  // namespace win32
