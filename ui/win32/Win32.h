#pragma once
// Shared by the Win32 side of the component layer only.
// windows.h first, in a block of its own: the others need it.
#include <windows.h>

#include <commctrl.h>
#include <objbase.h>
#include <shellapi.h>
#include <wincodec.h>
#include <windowsx.h>

#include "base/win32/Kernel.h"
#include "ui/Layout.h"

namespace win32 {

int ColourIndex(ui::SysColour colour) noexcept;  // COLOR_...
inline COLORREF ColourOf(ui::SysColour colour) noexcept {
    return ::GetSysColor(ColourIndex(colour));
}

HINSTANCE Instance() noexcept;

// The message the shell broadcasts when the taskbar is (re-)created; 0 when it cannot be had.
UINT TaskbarCreatedMessage() noexcept;

inline void DeleteGdiObject(HGDIOBJ object) noexcept { ::DeleteObject(object); }
inline void DeleteMemoryDc(HDC dc) noexcept { ::DeleteDC(dc); }
inline void ReleaseScreenDc(HDC dc) noexcept { ::ReleaseDC(nullptr, dc); }
inline void DestroyWindowHandle(HWND window) noexcept { ::DestroyWindow(window); }
template <class Interface>
void ReleaseCom(Interface* object) noexcept {
    object->Release();
}

using OwnedFont = Owned<HFONT, DeleteGdiObject>;
using OwnedBitmap = Owned<HBITMAP, DeleteGdiObject>;
using OwnedDc = Owned<HDC, DeleteMemoryDc>;
using OwnedScreenDc = Owned<HDC, ReleaseScreenDc>;
using OwnedWindow = Owned<HWND, DestroyWindowHandle>;
template <class Interface>
using OwnedCom = Owned<Interface*, ReleaseCom<Interface>>;

// The screen's device context; throws when the system gives none.
OwnedScreenDc ScreenDc();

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

}  // namespace win32
