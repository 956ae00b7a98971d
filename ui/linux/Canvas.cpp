// A Linux canvas: the session's window system draws.
#include "ui/Canvas.h"

#include "ui/linux/Backend.h"

namespace ui {

// Takes over the backend's drawing object; the calls below go straight to it.
Canvas::Canvas(std::unique_ptr<Native> native) noexcept : native_(std::move(native)) {}
// Defaulted here, where Backend.h completes Native: deleting it needs the whole type.
Canvas::~Canvas() = default;

void Canvas::Fill(base::Bounds box, SysColour colour) { native_->Fill(box, colour); }

void Canvas::Text(int left, int top, std::u16string_view text, const Font& font, SysColour colour) {
    native_->Text(left, top, text, font, colour);
}

void Canvas::Draw(int left, int top, const Image& image, base::Bounds clip) {
    native_->Draw(left, top, image, clip);
}

}  // namespace ui
