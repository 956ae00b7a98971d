#include "ui/Canvas.h"

#include <algorithm>

#include "ui/Bitmap.h"
#include "ui/Font.h"
#include "ui/Image.h"
#include "ui/win32/Native.h"

namespace ui {

namespace {
HDC Dc(void* dc) noexcept { return static_cast<HDC>(dc); }
}  // namespace

void Canvas::Fill(Bounds box, SysColour colour) {
    const RECT rect{box.left, box.top, box.left + box.width, box.top + box.height};
    // The system's colour brushes are shared: never deleted.
    ::FillRect(Dc(dc_), &rect, ::GetSysColorBrush(win32::ColourIndex(colour)));
}

void Canvas::Text(int left, int top, std::u16string_view text, const Font& font,
                  SysColour colour) {
    const win32::Selection selected(Dc(dc_), font.GetNative().font.get());
    ::SetBkMode(Dc(dc_), TRANSPARENT);
    ::SetTextColor(Dc(dc_), win32::ColourOf(colour));
    const std::wstring wide = win32::Wide(text);
    ::TextOutW(Dc(dc_), left, top, wide.c_str(), static_cast<int>(wide.size()));
}

void Canvas::Draw(int left, int top, const Image& image, Bounds clip) {
    const win32::OwnedDc source(::CreateCompatibleDC(Dc(dc_)));
    if (!source) return;
    const win32::Selection selected(source.get(), image.GetNative().bitmap.get());
    // Only the part of the image inside the clip box.
    const int x0 = std::max(left, clip.left);
    const int y0 = std::max(top, clip.top);
    const int x1 = std::min(left + image.Width(), clip.left + clip.width);
    const int y1 = std::min(top + image.Height(), clip.top + clip.height);
    if (x1 <= x0 || y1 <= y0) return;
    ::BitBlt(Dc(dc_), x0, y0, x1 - x0, y1 - y0, source.get(), x0 - left, y0 - top, SRCCOPY);
}

void Canvas::StretchCopy(Bounds destination, const Canvas& source, Bounds sourceBox) {
    if (!::StretchBlt(Dc(dc_), destination.left, destination.top, destination.width,
                      destination.height, Dc(source.dc_), sourceBox.left, sourceBox.top,
                      sourceBox.width, sourceBox.height, SRCCOPY)) {
        win32::ThrowLastError(u"Не удалось скопировать экран.");
    }
}

ScreenCanvas::ScreenCanvas() : Canvas(::GetDC(nullptr)) {
    if (!dc_) win32::ThrowLastError(u"Нет доступа к экрану.");
}

ScreenCanvas::~ScreenCanvas() { ::ReleaseDC(nullptr, Dc(dc_)); }

BitmapCanvas::BitmapCanvas(Bitmap& bitmap) : Canvas(nullptr), previous_(nullptr) {
    const win32::ScreenDc screen;
    dc_ = ::CreateCompatibleDC(screen.get());
    if (!dc_) win32::ThrowLastError(u"Нет доступа к экрану.");
    previous_ = ::SelectObject(Dc(dc_), bitmap.GetNative().bitmap.get());
}

BitmapCanvas::~BitmapCanvas() {
    // Deselected first: the bitmap can only be read while no device context holds it.
    ::SelectObject(Dc(dc_), previous_);
    ::DeleteDC(Dc(dc_));
}

}  // namespace ui
