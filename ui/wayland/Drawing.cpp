// The windows' drawing as the compositor's client: the raster over their shared memory.

#include "base/Error.h"
#include "ui/Form.h"
#include "ui/linux/Colours.h"
#include "ui/wayland/Natives.h"

namespace wayland {

namespace {

const raster::Face& FaceOf(const ui::Font& font) {
    return static_cast<const RasterFont&>(font.GetNative()).face;
}

}  // namespace

void RasterCanvas::Fill(base::Bounds box, ui::SysColour colour) {
    raster::Fill(target_, box, ui::RgbOf(colour));
}

void RasterCanvas::Text(int left, int top, std::u16string_view text, const ui::Font& font,
                        ui::SysColour colour) {
    FaceOf(font).Draw(target_, left, top, text, ui::RgbOf(colour),
                      {0, 0, target_.width, target_.height});
}

void RasterCanvas::Draw(int left, int top, const ui::Image& image, base::Bounds clip) {
    const auto& picture = static_cast<const RasterImage&>(image.GetNative());
    raster::Copy(target_, left, top, picture.rgb.data(), picture.width, picture.height, clip);
}

DrawnControl::DrawnControl(ui::WindowedControl& control, ui::Form& owner, ui::ControlKind kind,
                           base::Bounds box, std::u16string_view text, const ui::Font& font)
    : control_(control),
      owner_(owner),
      button_(kind == ui::ControlKind::Button),
      box_(box),
      text_(text),
      font_(font) {}

DrawnControl::~DrawnControl() = default;

void DrawnControl::SetText(std::u16string_view text) {
    text_ = text;
    owner_.GetNative().Invalidate(box_);
}

void DrawnControl::Paint(const raster::Target& target) const {
    const raster::Face& face = FaceOf(font_);
    const int textTop = box_.top + (box_.height - face.Height()) / 2;
    if (button_) {
        // A push button in the standard scheme: face and frame.
        raster::Fill(target, box_, 0xE1E1E1);
        raster::Frame(target, box_, 0xADADAD);
        const int width = face.Width(text_);
        face.Draw(target, box_.left + (box_.width - width) / 2, textTop, text_, 0x000000, box_);
    } else {
        const ui::ControlColours colours = control_.Colours().value_or(
            ui::ControlColours{ui::SysColour::WindowText, ui::SysColour::Window});
        raster::Fill(target, box_, ui::RgbOf(colours.background));
        face.Draw(target, box_.left + 1, textTop, text_, ui::RgbOf(colours.text), box_);
    }
}

}  // namespace wayland
