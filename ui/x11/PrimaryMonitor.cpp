#include "ui/x11/PrimaryMonitor.h"

#include <X11/extensions/Xrandr.h>

#include <vector>

#include "base/Owned.h"
#include "ui/x11/MonitorChoice.h"
#include "ui/x11/X11.h"

namespace x11 {

namespace {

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

base::Bounds PrimaryMonitor() {
    const auto& x = X();
    std::vector<Monitor> monitors;
    int event = 0, error = 0, major = 0, minor = 0;
    // A request the server does not know would end the program through Xlib's error handler.
    if (XRRQueryExtension(x.display, &event, &error) &&
        XRRQueryVersion(x.display, &major, &minor)) {
        const bool listsMonitors = major > 1 || (major == 1 && minor >= 5);
        monitors = listsMonitors ? ListedMonitors(x) : OutputMonitors(x);
    }
    return ChoosePrimary(monitors, DisplayWidth(x.display, x.screen),
                         DisplayHeight(x.display, x.screen));
}

}  // namespace x11
