// What the icon is on every system: whether it is visible, the click rule, what the program hears
// of a click and of an area's coming or going. Showing the icon is each system's own.
#include "ui/TrayIcon.h"

#include "base/Error.h"

namespace ui {

void TrayIcon::SetVisible(bool visible) {
    if (visible == visible_) return;
    visible_ = visible;
    if (visible) {
        Add();
        return;
    }
    // The click rule is left as it stands: a press before the icon went still makes a click with
    // a release after it came back, as nothing but that release clears it.
    if (!Withdraw()) throw base::Error(base::Failure::TrayIconNotRemoved);
}

void TrayIcon::OnMouse(MouseEvent event) {
    if (click_.Feed(event) && OnClick) OnClick();
}

// A notification area came or went: the visible icon goes to whatever hosts it now.
void TrayIcon::AreaChanged() {
    if (visible_) AddAgain();
    if (OnAreaChange) OnAreaChange();
}

}  // namespace ui
