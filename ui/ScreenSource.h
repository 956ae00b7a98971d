#pragma once
// Where a screenshot's pixels come from, chosen once for the session: the screen read directly,
// or, where a program cannot read it (a Wayland desktop, whose X screen shows only black), a
// picture the desktop hands over when asked.
//
// Each system supplies OfSession, which picks this session's source once, and its sources, each
// filed by what it talks to (GDI; the X server; the compositor; the portal): Prepare and Await
// where the picture takes time to come, CopyOnto always. A source whose picture arrives as
// pixels in memory writes it through the one stretch of ui/pixels.
#include "base/Geometry.h"

namespace ui {

class Bitmap;

class ScreenSource {
public:
    virtual ~ScreenSource() = default;

    // This session's source, chosen on first use.
    static ScreenSource& OfSession();

    // Readies, ahead of the shot (at the key, while the window hides), what takes time and does
    // not depend on what the screen shows then. Nothing it does is needed: what fails here, the
    // shot meets again and reports. Where the screen is read directly, there is nothing to ready.
    virtual void Prepare() {}
    // Has the picture of the screen ready for the copy. A desktop asked for it takes its time, and
    // may ask the user first: the program's event loop runs meanwhile, painting its windows and
    // ticking its timers. Where the screen is read directly, nothing waits.
    virtual void Await() {}
    // The primary screen onto the destination box of the surface, stretched when the sizes
    // differ.
    virtual void CopyOnto(Bitmap& surface, base::Bounds destination) = 0;
};

}  // namespace ui
