// A Linux picture: decoded from the resources and scaled here, then handed to the session's
// window system in the form its canvases draw.
#include "ui/Image.h"

#include <string>

#include "base/Error.h"
#include "base/Text.h"
#include "ui/PictureScale.h"
#include "ui/linux/Backend.h"
#include "ui/pixels/Decode.h"

namespace ui {

Image::Image(std::u16string_view resourceName, const LayoutScale& scale) {
    const std::string name = base::ToUtf8(resourceName);
    const auto bytes = pixels::ResourceBytes(name);
    if (bytes.empty()) throw base::Error(base::Failure::NoPicture, {std::u16string(resourceName)});
    const pixels::Pixels picture = ScalePicture(pixels::DecodePicture(bytes, resourceName), scale);
    native_ = Windowing().MakeImage(picture);
    width_ = picture.width;
    height_ = picture.height;
}

Image::~Image() = default;
Image::Image(Image&&) noexcept = default;
Image& Image::operator=(Image&&) noexcept = default;

}  // namespace ui
