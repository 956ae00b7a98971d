#pragma once
// The program's icon in the taskbar's notification area, with the application title as its tip.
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
    void OnTaskbarCreated();

    std::unique_ptr<Native> native_;
    bool visible_ = false;
    ClickRule click_;
};

}  // namespace ui
