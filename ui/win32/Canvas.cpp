#include "ui/Canvas.h"

#include <algorithm>

#include "ui/Font.h"
#include "ui/Image.h"
#include "ui/win32/Native.h"

namespace ui {

Canvas::Canvas(std::unique_ptr<Native> native) noexcept : native_(std::move(native)) {}
Canvas::~Canvas() = default;

void Canvas::Fill(base::Bounds box, SysColour colour) {
    const RECT rect{box.left, box.top, box.left + box.width, box.top + box.height};
    // The system's colour brushes are shared: never deleted.
    ::FillRect(native_->dc, &rect, ::GetSysColorBrush(win32::ColourIndex(colour)));
}

void Canvas::Text(int left, int top, std::u16string_view text, const Font& font, SysColour colour) {
    const HDC dc = native_->dc;
    const win32::Selection selected(dc, font.GetNative().font.get());
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, win32::ColourOf(colour));
    const std::wstring wide = win32::Wide(text);
    ::TextOutW(dc, left, top, wide.c_str(), static_cast<int>(wide.size()));
}

void Canvas::Draw(int left, int top, const Image& image, base::Bounds clip) {
    const base::Bounds part = base::Intersection({left, top, image.Width(), image.Height()}, clip);
    if (part.Empty()) return;
    const win32::OwnedDc source(::CreateCompatibleDC(native_->dc));
    if (!source) return;
    const win32::Selection selected(source.get(), image.GetNative().bitmap.get());
    ::BitBlt(native_->dc, part.left, part.top, part.width, part.height, source.get(),
             part.left - left, part.top - top, SRCCOPY);
}

namespace {

std::unique_ptr<Canvas::Native> Borrowing(HDC dc) {
    auto native = std::make_unique<Canvas::Native>();
    native->dc = dc;
    return native;
}

}  // namespace

PaintCanvas::PaintCanvas(HDC dc) : Canvas(Borrowing(dc)) {}

}  // namespace ui
