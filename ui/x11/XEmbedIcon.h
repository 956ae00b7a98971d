#pragma once
// The icon docked into a system tray by the older freedesktop protocol (XEmbed): for desktops
// without a status notifier watcher. Its own small window, which the tray takes in and shows.
#include <functional>
#include <string>
#include <vector>

#include "ui/ClickRule.h"
#include "ui/linux/PressTiming.h"
#include "ui/pixels/Pixels.h"
#include "ui/x11/X11.h"

namespace x11 {

class XEmbedIcon final : public EventHandler {
public:
    // onTrayChanged: while shown, a tray came or went.
    XEmbedIcon(std::string title, std::vector<pixels::Pixels> icons,
               std::function<void(ui::MouseEvent)> onMouse, std::function<void()> onTrayChanged);
    ~XEmbedIcon();
    XEmbedIcon(const XEmbedIcon&) = delete;
    XEmbedIcon& operator=(const XEmbedIcon&) = delete;

    // Docks into the tray, now or as soon as one announces itself.
    void Show();
    // Leaves the tray: the icon's window goes.
    void Hide() noexcept;

    // Whether a system tray runs on the screen now, whether the icon is shown or not.
    static bool TrayPresent();

    void Handle(const XEvent& event) override;

private:
    static void FreeColormap(Colormap colormap) noexcept;
    using OwnedColormap = base::Owned<Colormap, FreeColormap>;

    void Dock();
    void Undock() noexcept;
    void Draw();

    std::string title_;
    std::vector<pixels::Pixels> icons_;
    std::function<void(ui::MouseEvent)> onMouse_;
    std::function<void()> onTrayChanged_;
    ui::PressTiming presses_;

    bool shown_ = false;
    ::Window tray_ = 0;
    bool argb_ = false;  // the tray gave us a 32-bit visual
    OwnedColormap colormap_;
    OwnedWindow window_;
    int width_ = 0;
    int height_ = 0;
};

}  // namespace x11
