#pragma once
// What the component layer's objects hold on the Win32 side: the one home of its native data.
#include <optional>
#include <string>
#include <vector>

#include "ui/Bitmap.h"
#include "ui/Canvas.h"
#include "ui/ClickRule.h"
#include "ui/Font.h"
#include "ui/Form.h"
#include "ui/GraphicControl.h"
#include "ui/Image.h"
#include "ui/Timer.h"
#include "ui/TrayIcon.h"
#include "ui/WindowedControl.h"
#include "ui/win32/Win32.h"

namespace ui {

struct Font::Native {
    win32::OwnedFont font;
};

struct Image::Native {
    win32::OwnedBitmap bitmap;  // a top-down 32-bit DIB section
};

struct Bitmap::Native {
    win32::OwnedBitmap bitmap;  // compatible with the screen
    int width = 0;
    int height = 0;
    std::uint16_t bitsPerPixel = 0;
};

struct Canvas::Native {
    HDC dc = nullptr;  // whoever painted owns it
};

// A device context someone else owns and releases (a form's painting).
class PaintCanvas : public Canvas {
public:
    explicit PaintCanvas(HDC dc);
};

struct WindowedControl::Native {
    HWND window = nullptr;  // a child: its form's window destroys it
};

struct Form::Native {
    explicit Native(Form& owner) : form(owner) {}

    static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
    WindowedControl* WindowedControlOf(HWND child) const noexcept;
    void Paint();
    void Invalidate(base::Bounds box) const noexcept;

    Form& form;
    // Released, not destroyed, once the system has destroyed the window (an owned window goes
    // with its owner).
    win32::OwnedWindow window;
    std::vector<WindowedControl*> windowed;
};

HWND WindowOf(const Form& form) noexcept;

struct TrayIcon::Native {
    static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    // Every call describes the icon afresh: a zeroed structure with only the flags it needs.
    bool Call(DWORD command) const noexcept;

    win32::OwnedWindow window;
    HICON icon = nullptr;  // shared: the system keeps resource icons for the process's lifetime
    std::u16string tip;
};

}  // namespace ui
