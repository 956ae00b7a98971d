/*
 * Draws through GDI on whatever device context the canvas carries. Operations use only the dc
 * handle; the three kinds of canvas differ in where it comes from: the screen, a memory context
 * with a bitmap selected, or a handle lent by the caller. StretchCopy moves pixels between any two
 * of them.
 */
#include "ui/Canvas.h"

#include <algorithm>

#include "ui/Bitmap.h"
#include "ui/Font.h"
#include "ui/Image.h"
#include "ui/win32/Native.h"

namespace ui {

Canvas::Canvas(std::unique_ptr<Native> native) noexcept : native_(std::move(native)) {}
Canvas::~Canvas() = default;

void Canvas::Fill(base::Bounds box, SysColour colour) {
    // GDI leaves out the right and bottom edges: left 10 and width 5 give 15, filling columns 10
    // to 14.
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
    // Only the part of the image inside the clip box.
    const int x0 = std::max(left, clip.left);
    const int y0 = std::max(top, clip.top);
    // For an image 10 wide at left 5 and a clip from 8, 4 wide: x0 is 8, x1 is min(15, 12) = 12,
    // so 4 columns are copied from the image's column 3.
    const int x1 = std::min(left + image.Width(), clip.left + clip.width);
    const int y1 = std::min(top + image.Height(), clip.top + clip.height);
    if (x1 <= x0 || y1 <= y0) return;
    const win32::OwnedDc source(::CreateCompatibleDC(native_->dc));
    // Without a memory context the image is left out and no error is raised.
    if (!source) return;
    const win32::Selection selected(source.get(), image.GetNative().bitmap.get());
    ::BitBlt(native_->dc, x0, y0, x1 - x0, y1 - y0, source.get(), x0 - left, y0 - top, SRCCOPY);
}

// Boxes of different sizes scale the picture; unlike the other operations, a failure here throws.
void Canvas::StretchCopy(base::Bounds destination, const Canvas& source, base::Bounds sourceBox) {
    if (!::StretchBlt(native_->dc, destination.left, destination.top, destination.width,
                      destination.height, source.native_->dc, sourceBox.left, sourceBox.top,
                      sourceBox.width, sourceBox.height, SRCCOPY)) {
        win32::ThrowLastError(base::Failure::ScreenNotCopied);
    }
}

namespace {

std::unique_ptr<Canvas::Native> OfScreen() {
    auto native = std::make_unique<Canvas::Native>();
    // The owner stays in the canvas because dc is only a plain copy of its handle.
    native->screen = win32::ScreenDc();
    native->dc = native->screen.get();
    return native;
}

std::unique_ptr<Canvas::Native> OfBitmap(Bitmap& bitmap) {
    auto native = std::make_unique<Canvas::Native>();
    native->memory.reset(::CreateCompatibleDC(win32::ScreenDc().get()));
    if (!native->memory) win32::ThrowLastError(base::Failure::NoScreenAccess);
    native->dc = native->memory.get();
    // A new memory context holds a 1 by 1 monochrome bitmap, so drawing needs this one selected
    // first. GDI allows a bitmap in one context at a time, and it has to outlive the canvas.
    native->selected.emplace(native->dc, bitmap.GetNative().bitmap.get());
    return native;
}

std::unique_ptr<Canvas::Native> Borrowing(HDC dc) {
    auto native = std::make_unique<Canvas::Native>();
    // Only the handle is set, no owner, so the lender must keep it valid while the canvas draws.
    native->dc = dc;
    return native;
}

}  // namespace

ScreenCanvas::ScreenCanvas() : Canvas(OfScreen()) {}
BitmapCanvas::BitmapCanvas(Bitmap& bitmap) : Canvas(OfBitmap(bitmap)) {}
PaintCanvas::PaintCanvas(HDC dc) : Canvas(Borrowing(dc)) {}

}  // namespace ui
