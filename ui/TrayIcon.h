#pragma once
// The program's icon in the taskbar's notification area, with the application title as its tip.
//
// Each system supplies the icon's construction and destruction, AreaPresent and three steps of
// showing it: Add (now, or when an area comes), Withdraw, and AddAgain (an area came or went while
// the icon is visible). It reports the left button through OnMouse and an area's coming or going
// through AreaChanged; the click rule and what the program is told are decided here.
#include <functional>
#include <memory>

#include "ui/ClickRule.h"

namespace ui {

class TrayIcon {
public:
    TrayIcon();
    ~TrayIcon();
    TrayIcon(const TrayIcon&) = delete;
    TrayIcon& operator=(const TrayIcon&) = delete;

    bool Visible() const noexcept { return visible_; }
    // Adding the icon may fail (no notification area yet): it still counts as visible and is added
    // when the taskbar comes. Removing it throws when the system refuses.
    void SetVisible(bool visible);

    // Whether a notification area is there to show the icon in now. Without one, a window
    // hidden behind the icon could not be brought back.
    bool AreaPresent() const;

    // A left click on the icon.
    std::function<void()> OnClick;
    // A notification area came or went.
    std::function<void()> OnAreaChange;

    struct Native;

private:
    friend struct Native;
    void OnMouse(MouseEvent event);
    void AreaChanged();
    // Adding may fail silently: the icon then comes with the next area.
    void Add();
    // False when the system refuses to remove the icon.
    bool Withdraw() noexcept;
    void AddAgain();

    std::unique_ptr<Native> native_;
    bool visible_ = false;
    ClickRule click_;
};

}  // namespace ui
