#pragma once
// Shared by the Win32 side of the component layer only.
// clang-format off: windows.h first, which the others need.
#include <windows.h>
#include <commctrl.h>
#include <objbase.h>
#include <shellapi.h>
#include <wincodec.h>
#include <windowsx.h>
// clang-format on

#include <string>
#include <string_view>
#include <utility>

#include "ui/Layout.h"

namespace ui::win32 {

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
// Throws ui::Error with what and the system's text for the last error.
[[noreturn]] void ThrowLastError(std::u16string_view what);

int ColourIndex(SysColour colour) noexcept;  // COLOR_...
inline COLORREF ColourOf(SysColour colour) noexcept { return ::GetSysColor(ColourIndex(colour)); }

HINSTANCE Instance() noexcept;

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

private:
    Handle handle_ = Empty;
};

inline void DeleteGdiObject(HGDIOBJ object) noexcept { ::DeleteObject(object); }
inline void DeleteMemoryDc(HDC dc) noexcept { ::DeleteDC(dc); }
inline void DestroyIconHandle(HICON icon) noexcept { ::DestroyIcon(icon); }
inline void DestroyWindowHandle(HWND window) noexcept { ::DestroyWindow(window); }

using OwnedFont = Owned<HFONT, DeleteGdiObject>;
using OwnedBitmap = Owned<HBITMAP, DeleteGdiObject>;
using OwnedDc = Owned<HDC, DeleteMemoryDc>;
using OwnedWindow = Owned<HWND, DestroyWindowHandle>;

// A screen device context, released on scope exit.
class ScreenDc {
public:
    ScreenDc() : dc_(::GetDC(nullptr)) {
        if (!dc_) ThrowLastError(u"Нет доступа к экрану.");
    }
    ~ScreenDc() { ::ReleaseDC(nullptr, dc_); }
    ScreenDc(const ScreenDc&) = delete;
    ScreenDc& operator=(const ScreenDc&) = delete;
    HDC get() const noexcept { return dc_; }

private:
    HDC dc_;
};

// An object selected into a device context, the previous one restored on scope exit.
class Selection {
public:
    Selection(HDC dc, HGDIOBJ object) noexcept : dc_(dc), previous_(::SelectObject(dc, object)) {}
    ~Selection() { ::SelectObject(dc_, previous_); }
    Selection(const Selection&) = delete;
    Selection& operator=(const Selection&) = delete;

private:
    HDC dc_;
    HGDIOBJ previous_;
};

}  // namespace ui::win32
