// The X error trap: every error of the requests made while it is set is its own, whether the
// request has a reply or not, and none from before it; a round trip only when the server may
// still have something to say.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "ui/x11/X11.h"

namespace {

// A window id the server no longer knows: every request about it is an error.
::Window GoneWindow() {
    Display* display = x11::X().display;
    const ::Window window = XCreateSimpleWindow(display, x11::X().root, 0, 0, 1, 1, 0, 0, 0);
    XDestroyWindow(display, window);
    XSync(display, False);
    return window;
}

void Mapped(::Window window) { XMapWindow(x11::X().display, window); }  // no reply

void Asked(::Window window) {  // a reply, or the error in its place
    XWindowAttributes attributes{};
    XGetWindowAttributes(x11::X().display, window, &attributes);
}

TEST(ErrorTrap, TakesEveryErrorOfItsOwnRequestsAndNoneFromBefore) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display";
    const ::Window gone = GoneWindow();
    const ::Window root = x11::X().root;
    struct Case {
        const char* what;
        std::function<void()> before, during;
        bool failed;
    };
    const Case cases[] = {
        {"a request with a reply", [] {}, [&] { Asked(gone); }, true},
        {"a request without one", [] {}, [&] { Mapped(gone); }, true},
        {"one without, then one answered", [] {},
         [&] {
             Mapped(gone);
             Asked(root);
         },
         true},
        {"only requests that succeed", [] {},
         [&] {
             Mapped(root);
             Asked(root);
         },
         false},
        {"an unanswered error from before", [&] { Mapped(gone); }, [] {}, false},
        {"an error from before, then an answer",
         [&] {
             Mapped(gone);
             Asked(root);
         },
         [] {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.before();
        const x11::ErrorTrap trap;
        c.during();
        EXPECT_EQ(trap.Failed(), c.failed);
    }
}

TEST(ErrorTrap, MakesNoRoundTripOnceEveryRequestIsAnswered) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display";
    Display* display = x11::X().display;
    const auto requests = [display](const std::function<void()>& work) {
        const unsigned long before = NextRequest(display);
        work();
        return NextRequest(display) - before;
    };
    const unsigned long asked = requests([] { Asked(x11::X().root); });
    EXPECT_EQ(requests([] {
                  const x11::ErrorTrap trap;
                  Asked(x11::X().root);
                  EXPECT_FALSE(trap.Failed());
              }),
              asked)
        << "the trap's own requests";
}

}  // namespace
