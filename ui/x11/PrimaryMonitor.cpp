#include "ui/x11/PrimaryMonitor.h"

#include <X11/extensions/Xrandr.h>

#include <optional>
#include <vector>

#include "base/Owned.h"
#include "ui/x11/MonitorChoice.h"

namespace x11 {

namespace {

// RandR's screen-change event; -1 without RandR, where the screen keeps its size.
int screenChanged = -1;

// Xlib keeps the screen's size from the connection's opening (DisplayWidth, DisplayHeight) and
// changes it only when shown one of these: the screen would otherwise be read at a size it no
// longer has.
bool ChangesScreenSize(const XEvent& event, ::Window root) {
    return (screenChanged >= 0 && event.type == screenChanged) ||
           (event.type == ConfigureNotify && event.xconfigure.window == root);
}

class ScreenSizeFollower final : public EventHandler {
public:
    void Handle(const XEvent& event) override {
        if (ChangesScreenSize(event, event.xany.window)) {
            XEvent copy = event;
            XRRUpdateConfiguration(&copy);
        }
    }
};

// Such an event may still wait in Xlib's queue behind the key that asked for the shot: the
// latest one there counts as well, so that the size is the server's as of its last answer.
// Nothing is taken from the queue.
void HearQueuedScreenChanges(const Connection& x) {
    struct Latest {
        ::Window root;
        std::optional<XEvent> event;
    } latest{x.root, std::nullopt};
    XEvent unused;
    XCheckIfEvent(
        x.display, &unused,
        [](Display*, XEvent* event, XPointer data) -> Bool {
            auto& found = *reinterpret_cast<Latest*>(data);
            if (ChangesScreenSize(*event, found.root)) found.event = *event;
            return False;
        },
        reinterpret_cast<XPointer>(&latest));
    if (latest.event) XRRUpdateConfiguration(&*latest.event);
}

using OwnedMonitors = base::Owned<XRRMonitorInfo*, XRRFreeMonitors>;
using OwnedResources = base::Owned<XRRScreenResources*, XRRFreeScreenResources>;
using OwnedOutputInfo = base::Owned<XRROutputInfo*, XRRFreeOutputInfo>;
using OwnedCrtcInfo = base::Owned<XRRCrtcInfo*, XRRFreeCrtcInfo>;

// RandR 1.5: the monitors as the desktop sees them. One output each by default, but a panel
// driven through two outputs (tiled, MST) is one monitor, and one output may be split in several.
std::vector<Monitor> ListedMonitors(const Connection& x) {
    int count = 0;
    const OwnedMonitors listed(XRRGetMonitors(x.display, x.root, True, &count));
    std::vector<Monitor> monitors;
    for (int i = 0; listed && i < count; ++i) {
        const XRRMonitorInfo& monitor = listed.get()[i];
        monitors.push_back(
            {{monitor.x, monitor.y, monitor.width, monitor.height}, monitor.primary != 0});
    }
    return monitors;
}

// Servers older than RandR 1.5 know no monitors: each output that shows a part of the screen
// stands for one.
std::vector<Monitor> OutputMonitors(const Connection& x) {
    std::vector<Monitor> monitors;
    const OwnedResources resources(XRRGetScreenResourcesCurrent(x.display, x.root));
    if (!resources) return monitors;
    const RROutput primary = XRRGetOutputPrimary(x.display, x.root);
    for (int i = 0; i < resources.get()->noutput; ++i) {
        const RROutput output = resources.get()->outputs[i];
        const OwnedOutputInfo info(XRRGetOutputInfo(x.display, resources.get(), output));
        if (!info || !info.get()->crtc) continue;
        const OwnedCrtcInfo crtc(XRRGetCrtcInfo(x.display, resources.get(), info.get()->crtc));
        if (!crtc) continue;
        monitors.push_back({{crtc.get()->x, crtc.get()->y, static_cast<int>(crtc.get()->width),
                             static_cast<int>(crtc.get()->height)},
                            output == primary});
    }
    return monitors;
}

}  // namespace

void FollowScreenSize(const Connection& x) {
    int event = 0, error = 0;
    if (!XRRQueryExtension(x.display, &event, &error)) return;
    screenChanged = event + RRScreenChangeNotify;
    XRRSelectInput(x.display, x.root, RRScreenChangeNotifyMask);
    static ScreenSizeFollower follower;
    Listen(x.root, follower);
    // A change before the selection sent no event: the root's size now, asked after it, counts.
    ::Window root = 0;
    int left = 0, top = 0;
    unsigned width = 0, height = 0, border = 0, depth = 0;
    if (XGetGeometry(x.display, x.root, &root, &left, &top, &width, &height, &border, &depth)) {
        Screen* screen = ScreenOfDisplay(x.display, x.screen);
        screen->width = static_cast<int>(width);
        screen->height = static_cast<int>(height);
    }
}

base::Bounds PrimaryMonitor() {
    const auto& x = X();
    std::vector<Monitor> monitors;
    int event = 0, error = 0, major = 0, minor = 0;
    // A request the server does not know would end the program through Xlib's error handler.
    if (XRRQueryExtension(x.display, &event, &error) &&
        XRRQueryVersion(x.display, &major, &minor)) {
        const bool listsMonitors = major > 1 || (major == 1 && minor >= 5);
        monitors = listsMonitors ? ListedMonitors(x) : OutputMonitors(x);
        HearQueuedScreenChanges(x);  // all that came before the monitors' answer
    }
    return ChoosePrimary(monitors, DisplayWidth(x.display, x.screen),
                         DisplayHeight(x.display, x.screen));
}

}  // namespace x11
