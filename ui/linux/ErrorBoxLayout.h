#pragma once
// The standard error report's box for the window systems that draw their own (X11, Wayland): its
// layout as Windows lays out its message box, and the run that holds the program's other windows
// while it is up.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/Geometry.h"
#include "ui/linux/TextWrap.h"

namespace ui {

struct ErrorBoxLayout {
    std::vector<std::u16string> lines;  // the text as it fits, each line lineHeight below the last
    int lineHeight = 0;
    int textLeft = 0, textTop = 0;
    int width = 0, height = 0;  // the client area
    base::Bounds sign;          // the error sign: a red disc with a white cross
    base::Bounds button;        // OK
};

// The box of the text in a font whose line is lineHeight high, however long the text: it fits
// a screen screenHeight high, its OK button on it, with room for the desktop's frame.
ErrorBoxLayout LayOutErrorBox(std::u16string_view text, const MeasureText& measure, int lineHeight,
                              int screenHeight);

// Runs the event loop until closed() holds, the program's other windows taking no input.
void RunModal(const std::function<bool()>& closed);
bool ModalRunning() noexcept;

}  // namespace ui
