#pragma once
// A JPEG or PNG picture from the program's resources, decoded by the system.
#include <memory>
#include <string_view>

namespace ui {

class Image {
public:
    explicit Image(std::u16string_view resourceName);
    ~Image();
    Image(Image&&) noexcept;
    Image& operator=(Image&&) noexcept;

    int Width() const noexcept { return width_; }
    int Height() const noexcept { return height_; }

    struct Native;
    const Native& GetNative() const noexcept { return *native_; }

private:
    std::unique_ptr<Native> native_;
    int width_ = 0;
    int height_ = 0;
};

}  // namespace ui
