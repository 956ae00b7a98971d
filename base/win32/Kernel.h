#pragma once
// The kernel's part of Win32 that every layer's Windows side shares: UTF-16 texts at the
// boundary, the system's error texts and the owner of kernel handles.
#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

#include "base/Failure.h"
#include "base/Owned.h"

namespace win32 {

static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows texts are UTF-16");

// Our UTF-16 texts as Windows wants them, and back. The copy guarantees the terminating zero.
inline std::wstring Wide(std::u16string_view text) {
    return {reinterpret_cast<const wchar_t*>(text.data()), text.size()};
}
inline std::u16string Utf16(std::wstring_view text) {
    return {reinterpret_cast<const char16_t*>(text.data()), text.size()};
}

// The system's text for an error code, without the trailing line break; empty when it has none.
std::u16string SystemMessage(DWORD code);
// Throws base::Error of that kind and details, with the last error as the system's reason.
[[noreturn]] void ThrowLastError(base::Failure kind, std::vector<std::u16string> details = {});

using base::Owned;

inline void CloseKernelHandle(HANDLE handle) noexcept { ::CloseHandle(handle); }

using OwnedHandle = Owned<HANDLE, CloseKernelHandle>;

// CreateFileW reports failure as INVALID_HANDLE_VALUE; owners hold null for "none".
inline HANDLE NullIfInvalid(HANDLE handle) noexcept {
    return handle == INVALID_HANDLE_VALUE ? nullptr : handle;
}

}  // namespace win32
