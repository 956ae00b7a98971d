// The icon's click rule, the same on every system; showing the icon is each system's own.
#include "ui/TrayIcon.h"

namespace ui {

void TrayIcon::OnMouse(MouseEvent event) {
    if (click_.Feed(event) && OnClick) OnClick();
}

}  // namespace ui
