#include "ui/x11/X11.h"

#include <X11/Xatom.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/Error.h"
#include "ui/posix/EventLoop.h"
#include "ui/x11/PrimaryMonitor.h"

namespace x11 {

namespace {

// A window gone before the server heard of its end (a tray, a closed window) makes X report an
// error about it. That is no reason to end the program, which Xlib's own handler would do.
bool failed = false;
Display* opened = nullptr;

int IgnoreError(Display*, XErrorEvent*) {
    failed = true;
    return 0;
}

// Never destroyed, like the atoms below: windows and icons may still stop listening, or say
// goodbye to a tray, during the program's exit.
std::vector<std::pair<::Window, EventHandler*>>& Listeners() {
    static auto* const listeners = new std::vector<std::pair<::Window, EventHandler*>>;
    return *listeners;
}

// The connection as the event loop waits on it. Xlib reads the socket itself, while it sends or
// waits for a reply, and keeps the events it read: poll never hears of those.
class ConnectionSource final : public posix::Source {
public:
    explicit ConnectionSource(Display* display) : display_(display) {}

    int Fd() const override { return ConnectionNumber(display_); }
    short Events() const override { return POLLIN; }
    // What woke poll is read and handed out before the next wait, where the run's end is looked
    // at between events.
    void Dispatch() override {}

    bool Pending() override { return XPending(display_) > 0; }
    void DispatchPending() override {
        XEvent event;
        XNextEvent(display_, &event);
        if (XFilterEvent(&event, 0)) return;  // the input method's own
        Deliver(event);
    }
    // Xlib may hold events it has read already (while sending, or behind a request it has not
    // heard back on).
    bool Flush() override {
        XFlush(display_);
        return XEventsQueued(display_, QueuedAfterReading) > 0;
    }

private:
    Display* display_;
};

}  // namespace

const Connection& X() {
    static const Connection connection = [] {
        Connection c;
        c.display = XOpenDisplay(nullptr);
        if (!c.display) {
            throw base::Error(base::Failure::NoDisplay);
        }
        XSetErrorHandler(IgnoreError);
        opened = c.display;
        c.screen = DefaultScreen(c.display);
        c.root = RootWindow(c.display, c.screen);
        c.visual = DefaultVisual(c.display, c.screen);
        c.depth = DefaultDepth(c.display, c.screen);
        c.colormap = DefaultColormap(c.display, c.screen);
        FollowScreenSize(c);
        // Never destroyed, as the connection is never closed.
        posix::AddSource(*new ConnectionSource(c.display));
        return c;
    }();
    return connection;
}

namespace {

// Waits until every error of the requests sent so far has been heard. A round trip, unless the
// server has answered the last request already (a reply, or an event sent after it): the errors
// come in order, before that answer.
void HearAllErrors(Display* display) {
    if (LastKnownRequestProcessed(display) != NextRequest(display) - 1) XSync(display, False);
}

}  // namespace

ErrorTrap::ErrorTrap() {
    HearAllErrors(X().display);
    failed = false;
}

bool ErrorTrap::Failed() const {
    HearAllErrors(X().display);
    return std::exchange(failed, false);
}

Display* OpenedDisplay() noexcept { return opened; }

Atom AtomOf(const char* name) {
    static auto* const atoms = new std::unordered_map<std::string, Atom>;
    const auto found = atoms->find(name);
    if (found != atoms->end()) return found->second;
    const Atom atom = XInternAtom(X().display, name, False);
    atoms->emplace(name, atom);
    return atom;
}

void Listen(::Window window, EventHandler& handler) { Listeners().emplace_back(window, &handler); }

void StopListening(::Window window, const EventHandler& handler) noexcept {
    std::erase_if(Listeners(), [&](const auto& entry) {
        return entry.first == window && entry.second == &handler;
    });
}

void Deliver(const XEvent& event) {
    const ::Window window = event.xany.window;
    // A handler may stop listening, or destroy others, while it handles the event: each is
    // looked up again before it is called.
    std::vector<EventHandler*> handlers;
    for (const auto& [listened, handler] : Listeners()) {
        if (listened == window) handlers.push_back(handler);
    }
    for (EventHandler* handler : handlers) {
        const auto& now = Listeners();
        const bool still = std::any_of(now.begin(), now.end(), [&](const auto& entry) {
            return entry.first == window && entry.second == handler;
        });
        if (still) handler->Handle(event);
    }
}

void SetUtf8Property(::Window window, const char* property, std::string_view text) {
    XChangeProperty(X().display, window, AtomOf(property), AtomOf("UTF8_STRING"), 8,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(text.data()),
                    static_cast<int>(text.size()));
}

void SetLongsProperty(::Window window, const char* property, Atom type, const long* values,
                      int count) {
    XChangeProperty(X().display, window, AtomOf(property), type, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(values), count);
}

namespace {

// The property's items of `format` bits, as Xlib hands them out (32-bit ones as longs).
template <class Item>
std::vector<Item> ReadProperty(::Window window, Atom property, Atom type, int format, long most) {
    Atom actualType = 0;
    int actualFormat = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const int status = XGetWindowProperty(X().display, window, property, 0, most, False, type,
                                          &actualType, &actualFormat, &count, &after, &data);
    const base::Owned<void*, FreeXData> owned(data);
    if (status != Success || !data || actualType != type || actualFormat != format) return {};
    const auto* items = reinterpret_cast<const Item*>(data);
    return {items, items + count};
}

}  // namespace

std::vector<long> LongsProperty(::Window window, Atom property, Atom type, long most) {
    return ReadProperty<long>(window, property, type, 32, most);
}

std::string TextProperty(::Window window, Atom property, Atom type) {
    // A length in 32-bit units: far more than any resource database a desktop publishes.
    const std::vector<char> text = ReadProperty<char>(window, property, type, 8, 1 << 16);
    return {text.begin(), text.end()};
}

void SetIdentity(::Window window, std::string_view caption) {
    const auto& x = X();
    const std::string name(caption);
    SetUtf8Property(window, "_NET_WM_NAME", name);
    XTextProperty text{};
    char* list[] = {const_cast<char*>(name.c_str())};
    if (Xutf8TextListToTextProperty(x.display, list, 1, XStdICCTextStyle, &text) >= Success) {
        XSetWMName(x.display, window, &text);
        FreeXData(text.value);
    }
    XClassHint cls{const_cast<char*>("snimar"), const_cast<char*>("Snimar")};
    XSetClassHint(x.display, window, &cls);
    // _NET_WM_PID means something only with the machine beside it.
    char host[256] = {};
    if (::gethostname(host, sizeof(host) - 1) == 0) {
        char* hosts[] = {host};
        XTextProperty machine{};
        if (XStringListToTextProperty(hosts, 1, &machine)) {
            XSetWMClientMachine(x.display, window, &machine);
            FreeXData(machine.value);
        }
    }
    const long pid = ::getpid();
    SetLongsProperty(window, "_NET_WM_PID", XA_CARDINAL, &pid, 1);
    Atom protocols[] = {AtomOf("WM_DELETE_WINDOW")};
    XSetWMProtocols(x.display, window, protocols, 1);
}

}  // namespace x11
