#pragma once
// The Win32 vocabulary every layer's Windows side shares: texts at the boundary, the system's
// error texts and one move-only owner type for every kind of handle.
#include <windows.h>

#include <string>
#include <string_view>
#include <utility>

namespace win32 {

static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows texts are UTF-16");

// Our UTF-16 texts as Windows wants them, and back. The copy guarantees the terminating zero.
inline std::wstring Wide(std::u16string_view text) {
    return {reinterpret_cast<const wchar_t*>(text.data()), text.size()};
}
inline std::u16string Utf16(std::wstring_view text) {
    return {reinterpret_cast<const char16_t*>(text.data()), text.size()};
}

// The system's text for an error code, without the trailing line break.
std::u16string SystemMessage(DWORD code);
// Throws base::Error with what and the system's text for the last error.
[[noreturn]] void ThrowLastError(std::u16string_view what);

// One owner of one handle: moves, never copies, so no handle is released twice.
template <class Handle, auto Release, Handle Empty = Handle{}>
class Owned {
public:
    Owned() = default;
    explicit Owned(Handle handle) noexcept : handle_(handle) {}
    ~Owned() { reset(); }
    Owned(Owned&& other) noexcept : handle_(std::exchange(other.handle_, Empty)) {}
    Owned& operator=(Owned&& other) noexcept {
        if (this != &other) {
            reset();
            handle_ = std::exchange(other.handle_, Empty);
        }
        return *this;
    }
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;

    Handle get() const noexcept { return handle_; }
    explicit operator bool() const noexcept { return handle_ != Empty; }
    Handle release() noexcept { return std::exchange(handle_, Empty); }
    void reset(Handle handle = Empty) noexcept {
        if (handle_ != Empty) Release(handle_);
        handle_ = handle;
    }
    // For functions that hand a new handle out through a pointer: the old one goes first.
    Handle* put() noexcept {
        reset();
        return &handle_;
    }

private:
    Handle handle_ = Empty;
};

inline void CloseKernelHandle(HANDLE handle) noexcept { ::CloseHandle(handle); }

using OwnedHandle = Owned<HANDLE, CloseKernelHandle>;

// CreateFileW reports failure as INVALID_HANDLE_VALUE; owners hold null for "none".
inline HANDLE NullIfInvalid(HANDLE handle) noexcept {
    return handle == INVALID_HANDLE_VALUE ? nullptr : handle;
}

}  // namespace win32
