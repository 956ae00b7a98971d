#include "ui/freedesktop/StatusNotifierItem.h"

#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <utility>

#include "ui/freedesktop/SessionBus.h"
#include "ui/pixels/TrayPixels.h"

namespace freedesktop {

struct StatusNotifierItem::Bus {
    Bus(sd_bus* bus, std::string title, const std::vector<pixels::Pixels>& icons,
        Activated onActivate, std::function<void()> onPanelChanged);
    ~Bus();

    bool PanelKnown() const noexcept {
        return watcher_ == Presence::Absent ||
               (watcher_ == Presence::Present && host_ != Presence::Unknown);
    }
    bool PanelPresent() const noexcept {
        return watcher_ == Presence::Present && host_ == Presence::Present;
    }

    void Show();
    bool Hide() noexcept;

    enum class Presence { Unknown, Absent, Present };
    struct Pixmap {
        int width;
        int height;
        std::vector<std::uint8_t> argb;
    };

    static Bus& Of(void* self) { return *static_cast<Bus*>(self); }
    static const sd_bus_vtable kVtable[];
    static int OnWatcherOwner(sd_bus_message* reply, void* self, sd_bus_error*);
    static int OnWatcherOwnerChanged(sd_bus_message* signal, void* self, sd_bus_error*);
    static int OnHostAnswer(sd_bus_message* reply, void* self, sd_bus_error*);
    static int OnHostChanged(sd_bus_message*, void* self, sd_bus_error*);
    static int OnDisconnected(sd_bus_message* message, void* self, sd_bus_error*);
    static int OnNameRequested(sd_bus_message* reply, void* self, sd_bus_error*);
    static int OnRegistered(sd_bus_message*, void*, sd_bus_error*) { return 1; }
    static int Activate(sd_bus_message* call, void* self, sd_bus_error*);
    static int TakeActivationToken(sd_bus_message* call, void* self, sd_bus_error*);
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
    Activated onActivate_;
    std::string activationToken_;  // the panel's, for the click that follows it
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

namespace {

constexpr char kWatcher[] = "org.kde.StatusNotifierWatcher";
constexpr char kItemInterface[] = "org.kde.StatusNotifierItem";
constexpr char kItemPath[] = "/StatusNotifierItem";

constexpr char kWatcherOwnerChanges[] =
    "type='signal',sender='org.freedesktop.DBus',path='/org/freedesktop/DBus',"
    "interface='org.freedesktop.DBus',member='NameOwnerChanged',"
    "arg0='org.kde.StatusNotifierWatcher'";

// A panel registering with the watcher, or leaving it (the second is not in every watcher).
// Only the watcher's answer counts, so anyone else's signal costs one question at most.
constexpr const char* kHostChanges[] = {
    "type='signal',interface='org.kde.StatusNotifierWatcher',"
    "member='StatusNotifierHostRegistered'",
    "type='signal',interface='org.kde.StatusNotifierWatcher',"
    "member='StatusNotifierHostUnregistered'",
};

}  // namespace

// clang-format off
const sd_bus_vtable StatusNotifierItem::Bus::kVtable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_PROPERTY("Category", "s", GetText, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("Id", "s", GetText, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("Title", "s", GetText, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("Status", "s", GetText, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("WindowId", "i", GetWindowId, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("IconThemePath", "s", GetText, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("IconName", "s", GetText, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("IconPixmap", "a(iiay)", GetIconPixmap, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("OverlayIconName", "s", GetText, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("OverlayIconPixmap", "a(iiay)", GetNoPixmap, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("AttentionIconName", "s", GetText, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("AttentionIconPixmap", "a(iiay)", GetNoPixmap, 0,
                    SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("AttentionMovieName", "s", GetText, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("ToolTip", "(sa(iiay)ss)", GetToolTip, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("ItemIsMenu", "b", GetItemIsMenu, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("Menu", "o", GetMenu, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_METHOD("Activate", "ii", "", Activate, SD_BUS_VTABLE_UNPRIVILEGED),
    // A panel on Wayland hands over the focus it may give before the click that wants it.
    SD_BUS_METHOD("ProvideXdgActivationToken", "s", "", TakeActivationToken,
                  SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("SecondaryActivate", "ii", "", Ignore, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("ContextMenu", "ii", "", Ignore, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("Scroll", "is", "", Ignore, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_SIGNAL("NewTitle", "", 0),
    SD_BUS_SIGNAL("NewIcon", "", 0),
    SD_BUS_SIGNAL("NewToolTip", "", 0),
    SD_BUS_SIGNAL("NewStatus", "s", 0),
    SD_BUS_VTABLE_END,
};
// clang-format on

StatusNotifierItem::Bus::Bus(sd_bus* bus, std::string title,
                             const std::vector<pixels::Pixels>& icons, Activated onActivate,
                             std::function<void()> onPanelChanged)
    : bus_(sd_bus_ref(bus)),
      title_(std::move(title)),
      onActivate_(std::move(onActivate)),
      onPanelChanged_(std::move(onPanelChanged)) {
    for (const pixels::Pixels& icon : icons) {
        pixmaps_.push_back({icon.width, icon.height, pixels::NetworkOrderArgb(icon)});
    }
    // The match goes to the bus before the question: a watcher that comes or goes in between
    // is seen either way, and the answers arrive in order.
    sd_bus_add_match_async(bus_.get(), watcherChanges_.put(), kWatcherOwnerChanges,
                           OnWatcherOwnerChanged, nullptr, this);
    for (std::size_t i = 0; i < std::size(kHostChanges); ++i) {
        sd_bus_add_match_async(bus_.get(), hostChanges_[i].put(), kHostChanges[i], OnHostChanged,
                               nullptr, this);
    }
    // sd-bus hands this one out itself when the connection ends: a filter, no bus traffic.
    sd_bus_add_filter(bus_.get(), disconnection_.put(), OnDisconnected, this);
    if (sd_bus_call_method_async(bus_.get(), watcherQuery_.put(), "org.freedesktop.DBus",
                                 "/org/freedesktop/DBus", "org.freedesktop.DBus", "GetNameOwner",
                                 OnWatcherOwner, this, "s", kWatcher) < 0) {
        watcher_ = Presence::Absent;
    }
}

StatusNotifierItem::Bus::~Bus() { Hide(); }

void StatusNotifierItem::Bus::Show() {
    if (!name_.empty()) return;
    name_ =
        "org.kde.StatusNotifierItem-" + std::to_string(::getpid()) + "-" + std::to_string(++shown_);
    sd_bus_add_object_vtable(bus_.get(), object_.put(), kItemPath, kItemInterface, kVtable, this);
    sd_bus_request_name_async(bus_.get(), nameRequest_.put(), name_.c_str(), 0, OnNameRequested,
                              this);
}

bool StatusNotifierItem::Bus::Hide() noexcept {
    if (name_.empty()) return true;
    registration_.reset();
    nameRequest_.reset();
    object_.reset();
    // Asked after the request, so the bus handles it after that one even if no answer came yet.
    // The watcher drops the item when its name goes.
    const int sent =
        sd_bus_release_name_async(bus_.get(), nullptr, name_.c_str(), nullptr, nullptr);
    name_.clear();
    named_ = false;
    // A bus that has gone has taken the name with it.
    return sent >= 0 || sent == -ENOTCONN || sent == -ECONNRESET;
}

void StatusNotifierItem::Bus::Register() {
    sd_bus_call_method_async(bus_.get(), registration_.put(), kWatcher, "/StatusNotifierWatcher",
                             kWatcher, "RegisterStatusNotifierItem", OnRegistered, this, "s",
                             name_.c_str());
}

void StatusNotifierItem::Bus::SetWatcher(Presence watcher) {
    watcher_ = watcher;
    if (watcher == Presence::Present) {
        AskForHost();
    } else {
        hostQuery_.reset();
        host_ = Presence::Absent;
    }
    if (onPanelChanged_) onPanelChanged_();
}

void StatusNotifierItem::Bus::AskForHost() {
    host_ = Presence::Unknown;
    // A newer question replaces an older one, whose answer may be out of date.
    if (sd_bus_call_method_async(bus_.get(), hostQuery_.put(), kWatcher, "/StatusNotifierWatcher",
                                 "org.freedesktop.DBus.Properties", "Get", OnHostAnswer, this, "ss",
                                 kWatcher, "IsStatusNotifierHostRegistered") < 0) {
        host_ = Presence::Absent;
    }
}

int StatusNotifierItem::Bus::OnWatcherOwner(sd_bus_message* reply, void* self, sd_bus_error*) {
    // An error is the bus saying the name has no owner.
    Of(self).SetWatcher(sd_bus_message_is_method_error(reply, nullptr) ? Presence::Absent
                                                                       : Presence::Present);
    return 1;
}

int StatusNotifierItem::Bus::OnWatcherOwnerChanged(sd_bus_message* signal, void* self,
                                                   sd_bus_error*) {
    const char* name = nullptr;
    const char* before = nullptr;
    const char* after = nullptr;
    if (sd_bus_message_read(signal, "sss", &name, &before, &after) < 0) return 0;
    auto& item = Of(self);
    const bool present = after && *after;
    // A new watcher knows nothing of the items the old one held.
    if (present && item.named_) item.Register();
    item.SetWatcher(present ? Presence::Present : Presence::Absent);
    return 1;
}

int StatusNotifierItem::Bus::OnHostAnswer(sd_bus_message* reply, void* self, sd_bus_error*) {
    auto& item = Of(self);
    int registered = 0;
    // A watcher that cannot say is taken to have no panel: the program then keeps its window
    // where the user can reach it.
    const bool answered = !sd_bus_message_is_method_error(reply, nullptr) &&
                          sd_bus_message_read(reply, "v", "b", &registered) >= 0;
    item.host_ = answered && registered ? Presence::Present : Presence::Absent;
    if (item.onPanelChanged_) item.onPanelChanged_();
    return 1;
}

int StatusNotifierItem::Bus::OnHostChanged(sd_bus_message*, void* self, sd_bus_error*) {
    auto& item = Of(self);
    if (item.watcher_ == Presence::Present) item.AskForHost();
    return 0;
}

int StatusNotifierItem::Bus::OnDisconnected(sd_bus_message* message, void* self, sd_bus_error*) {
    if (!sd_bus_message_is_signal(message, "org.freedesktop.DBus.Local", "Disconnected")) return 0;
    auto& item = Of(self);
    item.Hide();
    item.SetWatcher(Presence::Absent);
    return 0;
}

int StatusNotifierItem::Bus::OnNameRequested(sd_bus_message* reply, void* self, sd_bus_error*) {
    auto& item = Of(self);
    // Refused, the item stays unseen; it is asked for again under the next name.
    if (sd_bus_message_is_method_error(reply, nullptr)) return 1;
    item.named_ = true;
    item.Register();
    return 1;
}

int StatusNotifierItem::Bus::Activate(sd_bus_message* call, void* self, sd_bus_error*) {
    // Answered first: the click may open a window the panel need not wait for.
    const int replied = sd_bus_reply_method_return(call, nullptr);
    auto& item = Of(self);
    const std::string token = std::exchange(item.activationToken_, {});
    if (item.onActivate_) item.onActivate_(token);
    return replied < 0 ? replied : 1;
}

int StatusNotifierItem::Bus::TakeActivationToken(sd_bus_message* call, void* self, sd_bus_error*) {
    const char* token = nullptr;
    if (sd_bus_message_read(call, "s", &token) >= 0 && token) {
        // A word of the panel's, kept only until the next click; no token is longer than this.
        constexpr std::size_t kLongest = 4096;
        Of(self).activationToken_.assign(token, strnlen(token, kLongest));
    }
    return sd_bus_reply_method_return(call, nullptr);
}

int StatusNotifierItem::Bus::Ignore(sd_bus_message* call, void*, sd_bus_error*) {
    return sd_bus_reply_method_return(call, nullptr);
}

int StatusNotifierItem::Bus::GetText(sd_bus*, const char*, const char*, const char* property,
                                     sd_bus_message* reply, void* self, sd_bus_error*) {
    const auto& item = Of(self);
    // Every name of an icon, a theme or a movie stays empty: the icon goes as pixels, and the
    // item never asks for attention.
    const char* text = "";
    if (std::strcmp(property, "Category") == 0) text = "ApplicationStatus";
    if (std::strcmp(property, "Id") == 0 || std::strcmp(property, "Title") == 0) {
        text = item.title_.c_str();
    }
    if (std::strcmp(property, "Status") == 0) text = "Active";
    return sd_bus_message_append(reply, "s", text);
}

int StatusNotifierItem::Bus::GetItemIsMenu(sd_bus*, const char*, const char*, const char*,
                                           sd_bus_message* reply, void*, sd_bus_error*) {
    return sd_bus_message_append(reply, "b", 0);
}

int StatusNotifierItem::Bus::GetWindowId(sd_bus*, const char*, const char*, const char*,
                                         sd_bus_message* reply, void*, sd_bus_error*) {
    // No window to name: the icon stands for the program, whose window is hidden meanwhile.
    return sd_bus_message_append(reply, "i", 0);
}

int StatusNotifierItem::Bus::GetMenu(sd_bus*, const char*, const char*, const char*,
                                     sd_bus_message* reply, void*, sd_bus_error*) {
    // No menu. Some hosts drop an item without this property, and "/NO_DBUSMENU" is the path they
    // know as none; others look for a menu there, find nothing and carry on.
    return sd_bus_message_append(reply, "o", "/NO_DBUSMENU");
}

int StatusNotifierItem::Bus::GetNoPixmap(sd_bus*, const char*, const char*, const char*,
                                         sd_bus_message* reply, void*, sd_bus_error*) {
    return sd_bus_message_append(reply, "a(iiay)", 0);
}

int StatusNotifierItem::Bus::GetIconPixmap(sd_bus*, const char*, const char*, const char*,
                                           sd_bus_message* reply, void* self, sd_bus_error*) {
    return Of(self).AppendPixmaps(reply);
}

int StatusNotifierItem::Bus::GetToolTip(sd_bus*, const char*, const char*, const char*,
                                        sd_bus_message* reply, void* self, sd_bus_error*) {
    const auto& item = Of(self);
    int r = sd_bus_message_open_container(reply, 'r', "sa(iiay)ss");
    if (r >= 0) r = sd_bus_message_append(reply, "s", "");
    if (r >= 0) r = sd_bus_message_append(reply, "a(iiay)", 0);
    if (r >= 0) r = sd_bus_message_append(reply, "ss", item.title_.c_str(), "");
    if (r >= 0) r = sd_bus_message_close_container(reply);
    return r;
}

int StatusNotifierItem::Bus::AppendPixmaps(sd_bus_message* reply) const {
    int r = sd_bus_message_open_container(reply, 'a', "(iiay)");
    for (const Pixmap& pixmap : pixmaps_) {
        if (r >= 0) r = sd_bus_message_open_container(reply, 'r', "iiay");
        if (r >= 0) r = sd_bus_message_append(reply, "ii", pixmap.width, pixmap.height);
        if (r >= 0) {
            r = sd_bus_message_append_array(reply, 'y', pixmap.argb.data(), pixmap.argb.size());
        }
        if (r >= 0) r = sd_bus_message_close_container(reply);
    }
    if (r >= 0) r = sd_bus_message_close_container(reply);
    return r;
}

std::unique_ptr<StatusNotifierItem> StatusNotifierItem::OnSessionBus(
    std::string title, const std::vector<pixels::Pixels>& icons, Activated onActivate,
    std::function<void()> onPanelChanged) {
    sd_bus* bus = SessionBus();
    if (!bus) return nullptr;
    return std::unique_ptr<StatusNotifierItem>(new StatusNotifierItem(std::make_unique<Bus>(
        bus, std::move(title), icons, std::move(onActivate), std::move(onPanelChanged))));
}

StatusNotifierItem::StatusNotifierItem(std::unique_ptr<Bus> bus) noexcept : bus_(std::move(bus)) {}
StatusNotifierItem::~StatusNotifierItem() = default;
bool StatusNotifierItem::PanelKnown() const noexcept { return bus_->PanelKnown(); }
bool StatusNotifierItem::PanelPresent() const noexcept { return bus_->PanelPresent(); }
void StatusNotifierItem::Show() { bus_->Show(); }
bool StatusNotifierItem::Hide() noexcept { return bus_->Hide(); }

}  // namespace freedesktop
