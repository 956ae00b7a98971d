#pragma once
// The X11 vocabulary of the Linux backend: the program's one connection, atoms by name, the
// receivers of window events, and owners of X resources.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <string>
#include <string_view>
#include <vector>

#include "base/Owned.h"

namespace x11 {

// The connection every window, font and picture of the program lives on.
struct Connection {
    Display* display = nullptr;
    int screen = 0;
    ::Window root = 0;
    Visual* visual = nullptr;
    int depth = 0;
    Colormap colormap = 0;
};

// Opened at first use, from DISPLAY; throws base::Error when there is no display to open.
const Connection& X();

// Tells whether the requests sent while it lives failed. X reports failures late and apart from
// the call that caused them, so both ends wait for the server to handle what was sent.
class ErrorTrap {
public:
    ErrorTrap();
    ErrorTrap(const ErrorTrap&) = delete;
    ErrorTrap& operator=(const ErrorTrap&) = delete;
    bool Failed() const;
};

// An atom by its name, interned once.
Atom AtomOf(const char* name);

// Whoever handles the events of a window (the root window included). Several may listen to one.
class EventHandler {
public:
    virtual void Handle(const XEvent& event) = 0;

protected:
    ~EventHandler() = default;
};

void Listen(::Window window, EventHandler& handler);
void StopListening(::Window window, const EventHandler& handler) noexcept;
// Hands the event to every handler of its window.
void Deliver(const XEvent& event);

// Texts at the boundary: X wants UTF-8.
inline void FreeXData(void* data) noexcept {
    if (data) XFree(data);
}
// The connection X() opened, for releasing what was made on it: never opens one itself.
Display* OpenedDisplay() noexcept;

inline void FreeGc(GC gc) noexcept { XFreeGC(OpenedDisplay(), gc); }
inline void FreePixmap(Pixmap pixmap) noexcept { XFreePixmap(OpenedDisplay(), pixmap); }
inline void DestroyXWindow(::Window window) noexcept { XDestroyWindow(OpenedDisplay(), window); }

using OwnedGc = base::Owned<GC, FreeGc>;
using OwnedPixmap = base::Owned<Pixmap, FreePixmap>;
using OwnedWindow = base::Owned<::Window, DestroyXWindow>;

// Names a top-level window of the program: its title, class, process and machine, and asks for
// the window manager's close request instead of being destroyed.
void SetIdentity(::Window window, std::string_view caption);

// Sets a UTF-8 text property (_NET_WM_NAME and the like).
void SetUtf8Property(::Window window, const char* property, std::string_view text);
// Sets a list of 32-bit values (CARDINAL, ATOM, WINDOW…) as X wants them: one long each.
void SetLongsProperty(::Window window, const char* property, Atom type, const long* values,
                      int count);
// A window's property of that type read now: its 32-bit values (at most `most`), or its text.
// Empty when the window has none, or one of another type or format.
std::vector<long> LongsProperty(::Window window, Atom property, Atom type, long most);
std::string TextProperty(::Window window, Atom property, Atom type);

}  // namespace x11
