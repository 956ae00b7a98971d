#pragma once
// What the component layer's objects hold as the compositor's client: pictures in the program's
// memory, drawn by the raster into the windows' shared memory.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/linux/Backend.h"
#include "ui/raster/Face.h"
#include "ui/raster/Target.h"

namespace wayland {

struct RasterFont final : ui::Font::Native {
    explicit RasterFont(raster::Face opened) : face(std::move(opened)) {}
    ui::TextSize Measure(std::u16string_view text) const override {
        return {face.Width(text), face.Height()};
    }
    raster::Face face;
};

struct RasterImage final : ui::Image::Native {
    int width = 0, height = 0;
    std::vector<std::uint32_t> rgb;  // over black, rows top first
};

class RasterCanvas final : public ui::Canvas::Native {
public:
    explicit RasterCanvas(const raster::Target& target) : target_(target) {}
    void Fill(base::Bounds box, ui::SysColour colour) override;
    void Text(int left, int top, std::u16string_view text, const ui::Font& font,
              ui::SysColour colour) override;
    void Draw(int left, int top, const ui::Image& image, base::Bounds clip) override;

private:
    raster::Target target_;
};

// A canvas of the component layer over a window's picture.
class TargetCanvas final : public ui::Canvas {
public:
    explicit TargetCanvas(const raster::Target& target)
        : Canvas(std::make_unique<RasterCanvas>(target)) {}
};

// A button or an edit, drawn by its form into the form's own picture.
class DrawnControl final : public ui::WindowedControl::Native {
public:
    DrawnControl(ui::WindowedControl& control, ui::Form& owner, ui::ControlKind kind,
                 base::Bounds box, std::u16string_view text, const ui::Font& font);
    ~DrawnControl() override;
    std::u16string Text() const override { return text_; }
    void SetText(std::u16string_view text) override;
    void Paint(const raster::Target& target) const;

private:
    ui::WindowedControl& control_;
    ui::Form& owner_;
    bool button_;
    base::Bounds box_;
    std::u16string text_;
    const ui::Font& font_;
};

}  // namespace wayland
