#pragma once
// A window's layout as data, in design pixels (96 dpi). Forms and controls are built from these and
// scaled on load; the handlers never hold layout.
#include <string_view>

#include "base/Geometry.h"

namespace ui {

// The system's display colours, by role.
enum class SysColour { WindowText, MenuText, Highlight, Window };

enum class Cursor { Arrow, Hand };

inline constexpr std::u16string_view kFontFace = u"Tahoma";

struct FormLayout {
    std::u16string_view caption{};
    int clientWidth = 0;
    int clientHeight = 0;
    SysColour background = SysColour::WindowText;
    int fontHeight = 11;
    std::u16string_view icon{};  // a resource name; empty: the application icon
};

struct LabelLayout {
    base::Bounds bounds{};  // the left edge and top stay; width and height follow the text
    std::u16string_view caption{};
    int fontHeight = 13;
    SysColour colour = SysColour::Highlight;
    bool visible = true;
    Cursor cursor = Cursor::Arrow;
};

struct PictureLayout {
    base::Bounds bounds{};
    std::u16string_view resource{};  // a JPEG or PNG resource; empty: no picture
    bool visible = true;
    Cursor cursor = Cursor::Arrow;
};

struct EditLayout {
    base::Bounds bounds{};
    int fontHeight = 11;
    SysColour background = SysColour::WindowText;
    SysColour text = SysColour::Window;
};

struct ButtonLayout {
    base::Bounds bounds{};
    std::u16string_view caption{};
};

}  // namespace ui
