#include <X11/Xatom.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <string>
#include <utility>

#include "base/Error.h"
#include "ui/Application.h"
#include "ui/Form.h"
#include "ui/FormIcon.h"
#include "ui/Screen.h"
#include "ui/pixels/Decode.h"
#include "ui/x11/Native.h"

namespace x11 {

namespace {

// XSelectInput replaces the whole mask, so OpenInput has to combine this set with whatever the
// input method adds.
constexpr long kFormEvents = ExposureMask | KeyPressMask | ButtonPressMask | ButtonReleaseMask |
                             PointerMotionMask | StructureNotifyMask | FocusChangeMask |
                             PropertyChangeMask;  // WM_STATE: minimised and back

void SetIcon(::Window window, std::string_view name) {
    // Every form of the program shows the same few icons: each is decoded once.
    static std::map<std::string, std::vector<long>, std::less<>> cache;
    auto found = cache.find(name);
    if (found == cache.end()) {
        std::vector<long> data;
        for (const pixels::Pixels& picture : pixels::IconPictures(name)) {
            data.push_back(picture.width);
            data.push_back(picture.height);
            data.insert(data.end(), picture.argb.begin(), picture.argb.end());
        }
        found = cache.emplace(name, std::move(data)).first;
    }
    const std::vector<long>& data = found->second;
    SetLongsProperty(window, "_NET_WM_ICON", XA_CARDINAL, data.data(),
                     static_cast<int>(data.size()));
}

// What a window manager is asked through the root window (EWMH).
void AskWindowManager(::Window window, const char* message, long a0, long a1 = 0, long a2 = 0) {
    const auto& x = X();
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = AtomOf(message);
    event.xclient.format = 32;
    event.xclient.data.l[0] = a0;
    event.xclient.data.l[1] = a1;
    event.xclient.data.l[2] = a2;
    XSendEvent(x.display, x.root, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
}

XIM InputMethod() {
    static const XIM method = XOpenIM(X().display, nullptr, nullptr, nullptr);
    return method;
}

}  // namespace

::Window WindowOf(const ui::Form& form) noexcept {
    return static_cast<const FormWindow&>(form.GetNative()).window.get();
}

long FormWindow::WmState() const {
    const Atom wmState = AtomOf("WM_STATE");
    const std::vector<long> state = LongsProperty(window.get(), wmState, wmState, 2);
    return state.empty() ? -1 : state.front();
}

void FormWindow::SetInitialState(int state) {
    XWMHints hints{};
    hints.flags = InputHint | StateHint | WindowGroupHint;
    hints.input = True;
    hints.initial_state = state;
    const ui::Form* mainForm = ui::App().MainForm();
    hints.window_group = mainForm ? WindowOf(*mainForm) : window.get();
    XSetWMHints(X().display, window.get(), &hints);
    initialState = state;
}

void FormWindow::PlaceAsBefore() {
    if (!placed) return;
    // Back where it was when hidden, not wherever a new window would go.
    const auto& x = X();
    XSizeHints size{};
    size.flags = USPosition | PWinGravity;
    size.x = placed->x;
    size.y = placed->y;
    size.win_gravity = StaticGravity;
    XSetWMNormalHints(x.display, window.get(), &size);
    XMoveWindow(x.display, window.get(), placed->x, placed->y);
}

FormWindow::FormWindow(ui::Form& owner, const ui::FormLayout& layout, const ui::Form* mainForm)
    : Native(owner) {
    const auto& x = X();
    width = owner.Scale()(layout.clientWidth);
    height = owner.Scale()(layout.clientHeight);

    XSetWindowAttributes attributes{};
    attributes.background_pixmap = 0;  // painting covers the whole client area: no flicker
    attributes.bit_gravity = NorthWestGravity;
    attributes.event_mask = kFormEvents;
    attributes.colormap = x.colormap;
    window.reset(XCreateWindow(x.display, x.root, 0, 0, static_cast<unsigned>(width),
                               static_cast<unsigned>(height), 0, x.depth, InputOutput, x.visual,
                               CWBackPixmap | CWBitGravity | CWEventMask | CWColormap,
                               &attributes));
    if (!window) throw base::Error(base::Failure::WindowNotCreated);
    const ::Window created = window.get();
    SetIdentity(created, base::ToUtf8(layout.caption));

    SetInitialState(NormalState);
    if (mainForm) {
        // Belongs to the main window: kept above it, minimised with it, no taskbar entry.
        XSetTransientForHint(x.display, created, WindowOf(*mainForm));
        const long state[] = {static_cast<long>(AtomOf("_NET_WM_STATE_SKIP_TASKBAR"))};
        SetLongsProperty(created, "_NET_WM_STATE", XA_ATOM, state, 1);
    }
    // The window manager picks the size it shows from those listed.
    SetIcon(created, base::ToUtf8(ui::FormIcon(layout.icon,
                                               ui::SmallIconSize(ui::Screen::PixelsPerInch()))));

    Listen(created, *this);
}

FormWindow::~FormWindow() {
    StopListening(window.get(), *this);
    if (input) XDestroyIC(input);
}

void FormWindow::OpenInput() {
    if (input || windowed.empty() || !InputMethod()) return;
    const auto& x = X();
    input = XCreateIC(InputMethod(), XNInputStyle, XIMPreeditNothing | XIMStatusNothing,
                      XNClientWindow, window.get(), XNFocusWindow, window.get(), nullptr);
    long filtered = 0;
    if (input) XGetICValues(input, XNFilterEvents, &filtered, nullptr);
    XSelectInput(x.display, window.get(), kFormEvents | filtered);
}

void FormWindow::Show() {
    const auto& x = X();
    const ::Window shownWindow = window.get();
    // Typing goes through the input method, opened only for forms that take any: reading its
    // tables costs more than the rest of the start.
    OpenInput();
    if (!shown) {
        if (initialState != NormalState) SetInitialState(NormalState);
        PlaceAsBefore();
        XMapRaised(x.display, shownWindow);
        shown = true;
        if (!focused && !windowed.empty()) Focus(0);
    } else if (WmState() == IconicState) {
        XMapWindow(x.display, shownWindow);  // a minimised form comes back as it was
    }
    AskWindowManager(shownWindow, "_NET_ACTIVE_WINDOW", 1, CurrentTime);
    XFlush(x.display);
}

void FormWindow::Hide() {
    if (!shown) return;
    const auto& x = X();
    int left = 0, top = 0;
    ::Window child = 0;
    if (XTranslateCoordinates(x.display, window.get(), x.root, 0, 0, &left, &top, &child)) {
        placed = XPoint{static_cast<short>(left), static_cast<short>(top)};
    }
    XWithdrawWindow(x.display, window.get(), x.screen);
    shown = false;
    XFlush(x.display);
}

void FormWindow::Minimize() {
    const auto& x = X();
    if (shown) {
        XIconifyWindow(x.display, window.get(), x.screen);
    } else {
        // Mapped straight into the minimised state: the window manager never shows it between.
        SetInitialState(IconicState);
        PlaceAsBefore();
        XMapWindow(x.display, window.get());
        shown = true;
    }
    XFlush(x.display);
}

void FormWindow::SetClientWidth(int clientWidth) {
    width = clientWidth;
    XResizeWindow(X().display, window.get(), static_cast<unsigned>(clientWidth),
                  static_cast<unsigned>(height));
}

void FormWindow::Invalidate(base::Bounds box) noexcept {
    if (!window || !shown || box.width <= 0 || box.height <= 0) return;
    // An exposure of the box: the painting follows through the loop, once per burst.
    XClearArea(X().display, window.get(), box.left, box.top, static_cast<unsigned>(box.width),
               static_cast<unsigned>(box.height), True);
}

void FormWindow::Remove(const ui::WindowedControl& control) noexcept {
    std::erase(windowed, &control);
    focused.reset();
}

}  // namespace x11
