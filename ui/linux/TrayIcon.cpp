#include "ui/TrayIcon.h"

#include <memory>
#include <optional>

#include "base/Text.h"
#include "ui/Application.h"
#include "ui/freedesktop/StatusNotifierItem.h"
#include "ui/linux/Backend.h"
#include "ui/pixels/Decode.h"
#include "ui/x11/XEmbedIcon.h"

namespace ui {

// A status notifier item where a panel shows them, a window docked into the system tray
// elsewhere where the window system has one (X11); the choice is made again whenever a panel or
// a tray comes or goes.
struct TrayIcon::Native {
    Native(TrayIcon& owner, const std::vector<pixels::Pixels>& icons);
    void Update();

    TrayIcon& icon;
    std::unique_ptr<freedesktop::StatusNotifierItem> item;  // none without a session bus
    std::optional<x11::XEmbedIcon> embedded;                // none where no window docks
};

TrayIcon::Native::Native(TrayIcon& owner, const std::vector<pixels::Pixels>& icons) : icon(owner) {
    if (Windowing().CanDock()) {
        embedded.emplace(
            base::ToUtf8(App().Title()), icons, [this](MouseEvent event) { icon.OnMouse(event); },
            [this] { App().Dispatch([this] { icon.AreaChanged(); }); });
    }
    item = freedesktop::StatusNotifierItem::OnSessionBus(
        base::ToUtf8(App().Title()), icons,
        // Called from inside sd-bus: nothing may be thrown through it.
        [this](const std::string& activationToken) {
            App().Dispatch([&] {
                // The window the click brings back may take the focus the panel gave.
                Windowing().TakeActivationToken(activationToken);
                if (icon.OnClick) icon.OnClick();
            });
        },
        [this] { App().Dispatch([this] { icon.AreaChanged(); }); });
}

void TrayIcon::Native::Update() {
    // Until the bus says whether a panel shows items, wait, rather than dock and move.
    if (item && !item->PanelKnown()) return;
    if (item && item->PanelPresent()) {
        if (embedded) embedded->Hide();
        item->Show();
    } else {
        if (item) item->Hide();
        if (embedded) embedded->Show();
    }
}

TrayIcon::TrayIcon() : native_(std::make_unique<Native>(*this, pixels::IconPictures("MAINICON"))) {}

TrayIcon::~TrayIcon() = default;

// No watcher and no tray yet is no failure: the icon comes with either.
void TrayIcon::Add() { native_->Update(); }

bool TrayIcon::Withdraw() noexcept {
    if (native_->embedded) native_->embedded->Hide();
    return !native_->item || native_->item->Hide();
}

// A panel or a tray came or went: the icon moves to whatever hosts it now.
void TrayIcon::AddAgain() { native_->Update(); }

bool TrayIcon::AreaPresent() const {
    return (native_->item && native_->item->PanelPresent()) ||
           (native_->embedded && x11::XEmbedIcon::TrayPresent());
}

}  // namespace ui
