#pragma once
// The icon as a StatusNotifierItem on the session bus: what the panels of today's desktops host,
// through a watcher (org.kde.StatusNotifierWatcher) they run. Every call to the bus is
// asynchronous: the program never waits for a panel.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/pixels/Pixels.h"

namespace freedesktop {

class StatusNotifierItem {
public:
    // onActivate: a left click on the item, with the activation token the panel gave for it
    // (Wayland's xdg-activation; empty where it gave none). onPanelChanged: a watcher or a panel
    // came or went (or the bus and the watcher answered whether one is there). Without a session
    // bus there is no item: nullptr.
    using Activated = std::function<void(const std::string& activationToken)>;
    static std::unique_ptr<StatusNotifierItem> OnSessionBus(
        std::string title, const std::vector<pixels::Pixels>& icons, Activated onActivate,
        std::function<void()> onPanelChanged);
    ~StatusNotifierItem();
    StatusNotifierItem(const StatusNotifierItem&) = delete;
    StatusNotifierItem& operator=(const StatusNotifierItem&) = delete;

    // Until the bus and the watcher have answered, nobody knows whether a panel shows items.
    bool PanelKnown() const noexcept;
    // A watcher runs and a panel (a host) has registered with it: an item would be seen.
    bool PanelPresent() const noexcept;

    // Takes a name of its own, exports the item under it and registers it with the watcher.
    void Show();
    // Withdraws the item and lets its name go; false when the bus would not take the request.
    bool Hide() noexcept;

private:
    struct Bus;  // all that speaks to the bus
    explicit StatusNotifierItem(std::unique_ptr<Bus> bus) noexcept;

    std::unique_ptr<Bus> bus_;
};

}  // namespace freedesktop
