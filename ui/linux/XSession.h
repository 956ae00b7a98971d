#pragma once
// What an X program sees of its Linux session: an X session's own screen, or, under Xwayland,
// a Wayland desktop's, where X's figures and X's picture of the screen are not the outputs'.
#include <memory>

#include "ui/ScreenSource.h"

namespace ui {

// The primary screen in the pixels a picture of it has.
int XSessionScreenWidth();
int XSessionScreenHeight();

// Where the shots come from: the X server's screen, else the compositor's copy or the portal.
std::unique_ptr<ScreenSource> XSessionScreen();

}  // namespace ui
