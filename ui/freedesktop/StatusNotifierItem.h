#pragma once
// The icon as a StatusNotifierItem on the session bus: what the panels of today's desktops host,
// through a watcher (org.kde.StatusNotifierWatcher) they run. Every call to the bus is
// asynchronous: the program never waits for a panel.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ui/Decode.h"
#include "ui/freedesktop/SessionBus.h"

namespace freedesktop {

class StatusNotifierItem {
public:
    // onActivate: a left click on the item. onPanelChanged: a watcher or a panel came or went
    // (or the bus and the watcher answered whether one is there).
    StatusNotifierItem(sd_bus* bus, std::string title, const std::vector<ui::Pixels>& icons,
                       std::function<void()> onActivate, std::function<void()> onPanelChanged);
    ~StatusNotifierItem();
    StatusNotifierItem(const StatusNotifierItem&) = delete;
    StatusNotifierItem& operator=(const StatusNotifierItem&) = delete;

    // Until the bus and the watcher have answered, nobody knows whether a panel shows items.
    bool PanelKnown() const noexcept {
        return watcher_ == Presence::Absent ||
               (watcher_ == Presence::Present && host_ != Presence::Unknown);
    }
    // A watcher runs and a panel (a host) has registered with it: an item would be seen.
    bool PanelPresent() const noexcept {
        return watcher_ == Presence::Present && host_ == Presence::Present;
    }

    // Takes a name of its own, exports the item under it and registers it with the watcher.
    void Show();
    // Withdraws the item and lets its name go; false when the bus would not take the request.
    bool Hide() noexcept;

private:
    enum class Presence { Unknown, Absent, Present };
    struct Pixmap {
        int width;
        int height;
        std::vector<std::uint8_t> argb;
    };

    static const sd_bus_vtable kVtable[];
    static int OnWatcherOwner(sd_bus_message* reply, void* self, sd_bus_error*);
    static int OnWatcherOwnerChanged(sd_bus_message* signal, void* self, sd_bus_error*);
    static int OnHostAnswer(sd_bus_message* reply, void* self, sd_bus_error*);
    static int OnHostChanged(sd_bus_message*, void* self, sd_bus_error*);
    static int OnDisconnected(sd_bus_message* message, void* self, sd_bus_error*);
    static int OnNameRequested(sd_bus_message* reply, void* self, sd_bus_error*);
    static int OnRegistered(sd_bus_message*, void*, sd_bus_error*) { return 1; }
    static int Activate(sd_bus_message* call, void* self, sd_bus_error*);
    static int Ignore(sd_bus_message* call, void*, sd_bus_error*);
    static int GetText(sd_bus*, const char*, const char*, const char* property,
                       sd_bus_message* reply, void* self, sd_bus_error*);
    static int GetItemIsMenu(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply,
                             void*, sd_bus_error*);
    static int GetWindowId(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply,
                           void*, sd_bus_error*);
    static int GetMenu(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*,
                       sd_bus_error*);
    static int GetNoPixmap(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply,
                           void*, sd_bus_error*);
    static int GetIconPixmap(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply,
                             void* self, sd_bus_error*);
    static int GetToolTip(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply,
                          void* self, sd_bus_error*);

    int AppendPixmaps(sd_bus_message* reply) const;
    void SetWatcher(Presence watcher);
    void AskForHost();
    void Register();

    // Its own reference: the item may outlive the program's connection at exit.
    base::Owned<sd_bus*, sd_bus_unref> bus_;
    std::string title_;
    std::vector<Pixmap> pixmaps_;
    std::function<void()> onActivate_;
    std::function<void()> onPanelChanged_;

    Presence watcher_ = Presence::Unknown;
    Presence host_ = Presence::Unknown;  // known only while a watcher is there
    std::string name_;
    bool named_ = false;  // the bus has given us name_
    unsigned shown_ = 0;  // how many times shown: each time under a new name

    OwnedSlot watcherChanges_;
    OwnedSlot watcherQuery_;
    OwnedSlot hostChanges_[2];  // registered, unregistered
    OwnedSlot hostQuery_;
    OwnedSlot disconnection_;
    OwnedSlot object_;
    OwnedSlot nameRequest_;
    OwnedSlot registration_;
};

}  // namespace freedesktop
