#pragma once
// One line of text that sizes itself to its caption, its left edge fixed.
#include <string>

#include "ui/Font.h"
#include "ui/GraphicControl.h"

namespace ui {

class Label : public GraphicControl {
public:
    Label(Form& owner, const LabelLayout& layout);

    const std::u16string& Caption() const noexcept { return caption_; }
    void SetCaption(std::u16string_view caption);

    void Paint(Canvas& canvas) const override;

private:
    void AutoSize();

    std::u16string caption_;
    Font font_;
    SysColour colour_;
};

}  // namespace ui
