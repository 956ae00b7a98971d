#include "ui/Form.h"

#include <X11/Xatom.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <string>
#include <utility>

#include "base/Error.h"
#include "ui/Application.h"
#include "ui/FormIcon.h"
#include "ui/Screen.h"
#include "ui/pixels/Decode.h"
#include "ui/x11/Native.h"

namespace ui {

namespace {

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
    x11::SetLongsProperty(window, "_NET_WM_ICON", XA_CARDINAL, data.data(),
                          static_cast<int>(data.size()));
}

// What a window manager is asked through the root window (EWMH).
void AskWindowManager(::Window window, const char* message, long a0, long a1 = 0, long a2 = 0) {
    const auto& x = x11::X();
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = x11::AtomOf(message);
    event.xclient.format = 32;
    event.xclient.data.l[0] = a0;
    event.xclient.data.l[1] = a1;
    event.xclient.data.l[2] = a2;
    XSendEvent(x.display, x.root, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
}

XIM InputMethod() {
    static const XIM method = XOpenIM(x11::X().display, nullptr, nullptr, nullptr);
    return method;
}

}  // namespace

::Window WindowOf(const Form& form) noexcept { return form.GetNative().window.get(); }

long Form::Native::WmState() const {
    const Atom wmState = x11::AtomOf("WM_STATE");
    const std::vector<long> state = x11::LongsProperty(window.get(), wmState, wmState, 2);
    return state.empty() ? -1 : state.front();
}

void Form::Native::SetInitialState(int state) {
    XWMHints hints{};
    hints.flags = InputHint | StateHint | WindowGroupHint;
    hints.input = True;
    hints.initial_state = state;
    const Form* mainForm = App().MainForm();
    hints.window_group = mainForm ? WindowOf(*mainForm) : window.get();
    XSetWMHints(x11::X().display, window.get(), &hints);
    initialState = state;
}

void Form::Native::PlaceAsBefore() {
    if (!placed) return;
    // Back where it was when hidden, not wherever a new window would go.
    const auto& x = x11::X();
    XSizeHints size{};
    size.flags = USPosition | PWinGravity;
    size.x = placed->x;
    size.y = placed->y;
    size.win_gravity = StaticGravity;
    XSetWMNormalHints(x.display, window.get(), &size);
    XMoveWindow(x.display, window.get(), placed->x, placed->y);
}

void Form::NativeDeleter::operator()(Native* native) const noexcept { delete native; }

std::unique_ptr<Form::Native, Form::NativeDeleter> Form::CreateNative(const FormLayout& layout,
                                                                      const Form* mainForm) {
    std::unique_ptr<Native, NativeDeleter> made(new Native(*this));
    const auto& x = x11::X();
    Native& native = *made;
    native.width = scale_(layout.clientWidth);
    native.height = scale_(layout.clientHeight);

    XSetWindowAttributes attributes{};
    attributes.background_pixmap = 0;  // painting covers the whole client area: no flicker
    attributes.bit_gravity = NorthWestGravity;
    attributes.event_mask = kFormEvents;
    attributes.colormap = x.colormap;
    native.window.reset(
        XCreateWindow(x.display, x.root, 0, 0, static_cast<unsigned>(native.width),
                      static_cast<unsigned>(native.height), 0, x.depth, InputOutput, x.visual,
                      CWBackPixmap | CWBitGravity | CWEventMask | CWColormap, &attributes));
    if (!native.window) throw base::Error(base::Failure::WindowNotCreated);
    const ::Window window = native.window.get();
    x11::SetIdentity(window, base::ToUtf8(layout.caption));

    native.SetInitialState(NormalState);
    if (mainForm) {
        // Belongs to the main window: kept above it, minimised with it, no taskbar entry.
        XSetTransientForHint(x.display, window, WindowOf(*mainForm));
        const long state[] = {static_cast<long>(x11::AtomOf("_NET_WM_STATE_SKIP_TASKBAR"))};
        x11::SetLongsProperty(window, "_NET_WM_STATE", XA_ATOM, state, 1);
    }
    // The window manager picks the size it shows from those listed.
    SetIcon(window, base::ToUtf8(FormIcon(layout.icon, SmallIconSize(Screen::PixelsPerInch()))));

    x11::Listen(window, native);
    posix::AddSource(native);
    return made;
}

Form::Native::~Native() {
    posix::RemoveSource(*this);
    x11::StopListening(window.get(), *this);
    if (input) XDestroyIC(input);
}

void Form::Native::OpenInput() {
    if (input || windowed.empty() || !InputMethod()) return;
    const auto& x = x11::X();
    input = XCreateIC(InputMethod(), XNInputStyle, XIMPreeditNothing | XIMStatusNothing,
                      XNClientWindow, window.get(), XNFocusWindow, window.get(), nullptr);
    long filtered = 0;
    if (input) XGetICValues(input, XNFilterEvents, &filtered, nullptr);
    XSelectInput(x.display, window.get(), kFormEvents | filtered);
}

void Form::Show() {
    Native& native = *native_;
    const auto& x = x11::X();
    const ::Window window = native.window.get();
    // Typing goes through the input method, opened only for forms that take any: reading its
    // tables costs more than the rest of the start.
    native.OpenInput();
    if (!native.shown) {
        if (native.initialState != NormalState) native.SetInitialState(NormalState);
        native.PlaceAsBefore();
        XMapRaised(x.display, window);
        native.shown = true;
        if (!native.focused && !native.windowed.empty()) native.Focus(0);
    } else if (native.WmState() == IconicState) {
        XMapWindow(x.display, window);  // a minimised form comes back as it was
    }
    AskWindowManager(window, "_NET_ACTIVE_WINDOW", 1, CurrentTime);
    XFlush(x.display);
}

void Form::Hide() {
    Native& native = *native_;
    if (!native.shown) return;
    const auto& x = x11::X();
    int left = 0, top = 0;
    ::Window child = 0;
    if (XTranslateCoordinates(x.display, native.window.get(), x.root, 0, 0, &left, &top, &child)) {
        native.placed = XPoint{static_cast<short>(left), static_cast<short>(top)};
    }
    XWithdrawWindow(x.display, native.window.get(), x.screen);
    native.shown = false;
    XFlush(x.display);
}

void Form::Minimize() {
    Native& native = *native_;
    const auto& x = x11::X();
    if (native.shown) {
        XIconifyWindow(x.display, native.window.get(), x.screen);
    } else {
        // Mapped straight into the minimised state: the window manager never shows it between.
        native.SetInitialState(IconicState);
        native.PlaceAsBefore();
        XMapWindow(x.display, native.window.get());
        native.shown = true;
    }
    XFlush(x.display);
}

bool Form::Visible() const { return native_->shown; }

int Form::ClientWidth() const { return native_->width; }

void Form::SetClientWidth(int width) {
    Native& native = *native_;
    native.width = width;
    XResizeWindow(x11::X().display, native.window.get(), static_cast<unsigned>(width),
                  static_cast<unsigned>(native.height));
}

void Form::Destroy() noexcept { native_->window.reset(); }

void Form::Invalidate(base::Bounds box) const noexcept {
    if (!native_->window || !native_->shown || box.width <= 0 || box.height <= 0) return;
    // An exposure of the box: the painting follows through the loop, once per burst.
    XClearArea(x11::X().display, native_->window.get(), box.left, box.top,
               static_cast<unsigned>(box.width), static_cast<unsigned>(box.height), True);
}

void Form::Add(WindowedControl& control) { native_->windowed.push_back(&control); }

void Form::Remove(const WindowedControl& control) noexcept {
    std::erase(native_->windowed, &control);
    native_->focused.reset();
}

}  // namespace ui
