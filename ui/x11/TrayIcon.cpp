#include "ui/TrayIcon.h"

#include <optional>

#include "base/Error.h"
#include "base/Text.h"
#include "ui/Application.h"
#include "ui/x11/Resources.h"
#include "ui/x11/SessionBus.h"
#include "ui/x11/StatusNotifierItem.h"
#include "ui/x11/XEmbedIcon.h"

namespace ui {

// A status notifier item where a watcher runs, a window docked into the system tray elsewhere;
// the choice is made again whenever a watcher comes or goes.
struct TrayIcon::Native {
    Native(TrayIcon& owner, const std::vector<x11::Pixels>& icons);
    void Update();

    TrayIcon& icon;
    std::optional<x11::StatusNotifierItem> item;  // none without a session bus
    x11::XEmbedIcon embedded;
};

TrayIcon::Native::Native(TrayIcon& owner, const std::vector<x11::Pixels>& icons)
    : icon(owner), embedded(base::ToUtf8(App().Title()), icons, [this](MouseEvent event) {
          icon.OnMouse(event);
      }) {
    if (sd_bus* bus = x11::SessionBus()) {
        item.emplace(
            bus, base::ToUtf8(App().Title()), icons,
            // Called from inside sd-bus: nothing may be thrown through it.
            [this] {
                App().Dispatch([this] {
                    if (icon.OnClick) icon.OnClick();
                });
            },
            [this] { App().Dispatch([this] { icon.OnTaskbarCreated(); }); });
    }
}

void TrayIcon::Native::Update() {
    if (!icon.visible_) return;
    // Until the bus says whether a watcher is there, wait, rather than dock and move.
    if (item && !item->WatcherKnown()) return;
    if (item && item->WatcherPresent()) {
        embedded.Hide();
        item->Show();
    } else {
        if (item) item->Hide();
        embedded.Show();
    }
}

TrayIcon::TrayIcon() : native_(std::make_unique<Native>(*this, x11::IconPictures("MAINICON"))) {}

TrayIcon::~TrayIcon() = default;

void TrayIcon::SetVisible(bool visible) {
    if (visible == visible_) return;
    visible_ = visible;
    if (visible) {
        // No watcher and no tray yet is no failure: the icon comes with either.
        native_->Update();
        return;
    }
    click_.Reset();
    native_->embedded.Hide();
    if (native_->item && !native_->item->Hide()) {
        throw base::Error(u"Не удалось убрать значок программы из области уведомлений.");
    }
}

void TrayIcon::OnMouse(MouseEvent event) {
    if (click_.Feed(event) && OnClick) OnClick();
}

// A watcher came or went: the icon moves to whatever hosts it now.
void TrayIcon::OnTaskbarCreated() { native_->Update(); }

}  // namespace ui
