#include "ui/x11/XEmbedIcon.h"

#include <cstdlib>
#include <string>

#include <X11/Xatom.h>

#include "ui/pixels/TrayPixels.h"

namespace x11 {

namespace {

constexpr long kRequestDock = 0;  // SYSTEM_TRAY_REQUEST_DOCK
constexpr long kXEmbedMapped = 1;
// What the icon asks for. Some trays (trayer) give an icon the width of its minimum size, one
// pixel when it names none.
constexpr int kSize = 22;

Atom TraySelection() { return AtomOf(("_NET_SYSTEM_TRAY_S" + std::to_string(X().screen)).c_str()); }

// The 32-bit visual the tray asks its icons to use, if it asks for one.
Visual* ArgbVisualOf(::Window tray) {
    const std::vector<long> visual =
        LongsProperty(tray, AtomOf("_NET_SYSTEM_TRAY_VISUAL"), XA_VISUALID, 1);
    if (visual.size() != 1) return nullptr;
    XVisualInfo wanted{};
    wanted.visualid = static_cast<VisualID>(visual.front());
    int found = 0;
    XVisualInfo* info = XGetVisualInfo(X().display, VisualIDMask, &wanted, &found);
    const base::Owned<void*, FreeXData> ownedInfo(info);
    return found > 0 && info->depth == 32 ? info->visual : nullptr;
}

// Where a channel sits in a pixel of a visual: the mask's lowest bit, and its width.
struct Channel {
    int shift = 0;
    unsigned long max = 0;
    explicit Channel(unsigned long mask) {
        if (!mask) return;
        while (!(mask & 1)) {
            mask >>= 1;
            ++shift;
        }
        max = mask;
    }
    std::uint32_t Read(unsigned long pixel) const noexcept {
        if (!max) return 0;
        return static_cast<std::uint32_t>(((pixel >> shift) & max) * 255 / max);
    }
    unsigned long Write(std::uint32_t value) const noexcept {
        return (static_cast<unsigned long>(value) * max / 255) << shift;
    }
};

void DestroyImage(XImage* image) noexcept { XDestroyImage(image); }
using OwnedImage = base::Owned<XImage*, DestroyImage>;

}  // namespace

void XEmbedIcon::FreeColormap(Colormap colormap) noexcept { XFreeColormap(X().display, colormap); }

XEmbedIcon::XEmbedIcon(std::string title, std::vector<pixels::Pixels> icons,
                       std::function<void(ui::MouseEvent)> onMouse,
                       std::function<void()> onTrayChanged)
    : title_(std::move(title)),
      icons_(std::move(icons)),
      onMouse_(std::move(onMouse)),
      onTrayChanged_(std::move(onTrayChanged)) {}

bool XEmbedIcon::TrayPresent() { return XGetSelectionOwner(X().display, TraySelection()) != 0; }

XEmbedIcon::~XEmbedIcon() { Hide(); }

void XEmbedIcon::Show() {
    if (shown_) return;
    shown_ = true;
    // A tray that starts later says so on the root window (MANAGER), sent to its structure
    // listeners. Other masks chosen on the root by the program stay.
    const auto& x = X();
    XWindowAttributes root{};
    XGetWindowAttributes(x.display, x.root, &root);
    XSelectInput(x.display, x.root, root.your_event_mask | StructureNotifyMask);
    Listen(x.root, *this);
    Dock();
}

void XEmbedIcon::Hide() noexcept {
    if (!shown_) return;
    shown_ = false;
    StopListening(X().root, *this);
    Undock();
    XFlush(X().display);
}

void XEmbedIcon::Dock() {
    const auto& x = X();
    const ::Window tray = XGetSelectionOwner(x.display, TraySelection());
    if (!tray) return;  // none yet: its MANAGER message docks us
    tray_ = tray;
    // To learn when the tray goes.
    Listen(tray_, *this);
    XSelectInput(x.display, tray_, StructureNotifyMask);

    Visual* argb = ArgbVisualOf(tray_);
    argb_ = argb != nullptr;
    XSetWindowAttributes attributes{};
    unsigned long mask = 0;
    Visual* visual = x.visual;
    int depth = x.depth;
    if (argb_) {
        colormap_.reset(XCreateColormap(x.display, x.root, argb, AllocNone));
        attributes.colormap = colormap_.get();
        attributes.background_pixel = 0;
        attributes.border_pixel = 0;
        mask = CWColormap | CWBackPixel | CWBorderPixel;
        visual = argb;
        depth = 32;
    } else {
        // The tray's own background shows through; the icon is laid over it when drawn.
        attributes.background_pixmap = ParentRelative;
        mask = CWBackPixmap;
    }
    width_ = height_ = kSize;
    window_.reset(XCreateWindow(x.display, x.root, 0, 0, kSize, kSize, 0, depth, InputOutput,
                                visual, mask, &attributes));
    const ::Window window = window_.get();
    XSelectInput(x.display, window,
                 ExposureMask | StructureNotifyMask | ButtonPressMask | ButtonReleaseMask);
    Listen(window, *this);

    const long info[] = {0, kXEmbedMapped};
    SetLongsProperty(window, "_XEMBED_INFO", AtomOf("_XEMBED_INFO"), info, 2);
    XSizeHints hints{};
    hints.flags = PMinSize | PBaseSize;
    hints.min_width = hints.min_height = kSize;
    hints.base_width = hints.base_height = kSize;
    XSetWMNormalHints(x.display, window, &hints);
    SetUtf8Property(window, "_NET_WM_NAME", title_);
    XStoreName(x.display, window, title_.c_str());

    XEvent request{};
    request.xclient.type = ClientMessage;
    request.xclient.window = tray_;
    request.xclient.message_type = AtomOf("_NET_SYSTEM_TRAY_OPCODE");
    request.xclient.format = 32;
    request.xclient.data.l[0] = CurrentTime;
    request.xclient.data.l[1] = kRequestDock;
    request.xclient.data.l[2] = static_cast<long>(window);
    XSendEvent(x.display, tray_, False, NoEventMask, &request);
    XFlush(x.display);
}

void XEmbedIcon::Undock() noexcept {
    if (tray_) {
        StopListening(tray_, *this);
        XSelectInput(X().display, tray_, NoEventMask);  // it may be gone: errors are ignored
        tray_ = 0;
    }
    if (window_) {
        StopListening(window_.get(), *this);
        // The tray sees its icon's window destroyed and lets go of its place.
        window_.reset();
    }
    colormap_.reset();
}

void XEmbedIcon::Handle(const XEvent& event) {
    const ::Window window = window_.get();
    switch (event.type) {
        case ClientMessage:
            // A tray has started (or replaced the old one): dock into it.
            if (event.xclient.window == X().root &&
                event.xclient.message_type == AtomOf("MANAGER") &&
                static_cast<Atom>(event.xclient.data.l[1]) == TraySelection() && shown_) {
                Undock();
                Dock();
                if (onTrayChanged_) onTrayChanged_();
            }
            return;
        case DestroyNotify:
            if (tray_ && event.xdestroywindow.window == tray_) {
                Undock();
                if (onTrayChanged_) onTrayChanged_();
            }
            return;
        case ReparentNotify:
            // The tray has died (or let us go) and the server has put our window back on the
            // root, shown there: it goes, and the next tray gets a new one.
            if (window && event.xreparent.window == window && event.xreparent.parent == X().root) {
                Undock();
                if (onTrayChanged_) onTrayChanged_();
            }
            return;
        case ConfigureNotify:
            if (window && event.xconfigure.window == window &&
                (event.xconfigure.width != width_ || event.xconfigure.height != height_)) {
                width_ = event.xconfigure.width;
                height_ = event.xconfigure.height;
                XClearArea(X().display, window, 0, 0, 0, 0, True);
            }
            return;
        case Expose:
            if (window && event.xexpose.window == window && event.xexpose.count == 0) Draw();
            return;
        case ButtonPress:
        case ButtonRelease:
            if (window && event.xbutton.window == window && onMouse_) {
                const XButtonEvent& button = event.xbutton;
                if (button.button != Button1) {
                    presses_.Reset();
                    onMouse_(ui::MouseEvent::Other);
                } else if (event.type == ButtonPress) {
                    // A quick second press is a double click, as the Windows tray reports it.
                    onMouse_(presses_.Press(button.x, button.y, button.time));
                } else {
                    onMouse_(ui::MouseEvent::LeftUp);
                }
            }
            return;
        default: return;
    }
}

void XEmbedIcon::Draw() {
    const auto& x = X();
    const ::Window window = window_.get();
    if (!window || width_ <= 0 || height_ <= 0) return;
    const pixels::Pixels icon = pixels::FitIcon(icons_, width_, height_);
    const auto w = static_cast<unsigned>(width_), h = static_cast<unsigned>(height_);
    OwnedImage image;
    if (argb_) {
        XWindowAttributes attributes{};
        if (!XGetWindowAttributes(x.display, window, &attributes)) return;
        image.reset(
            XCreateImage(x.display, attributes.visual, 32, ZPixmap, 0, nullptr, w, h, 32, 0));
        if (!image) return;
        image.get()->data =
            static_cast<char*>(std::calloc(static_cast<std::size_t>(image.get()->bytes_per_line),
                                           static_cast<std::size_t>(height_)));
        if (!image.get()->data) return;
    } else {
        // What the tray shows behind the icon, to lay the icon's soft edges over.
        XClearWindow(x.display, window);
        image.reset(XGetImage(x.display, window, 0, 0, w, h, AllPlanes, ZPixmap));
        if (!image) return;
    }
    XImage* pixels = image.get();
    const Channel red(pixels->red_mask), green(pixels->green_mask), blue(pixels->blue_mask);
    const Channel alpha(
        argb_ ? ~(pixels->red_mask | pixels->green_mask | pixels->blue_mask) & 0xFFFFFFFFUL : 0);
    for (int row = 0; row < height_; ++row) {
        for (int column = 0; column < width_; ++column) {
            const std::uint32_t argb =
                icon.argb[static_cast<std::size_t>(row) * static_cast<std::size_t>(width_) +
                          static_cast<std::size_t>(column)];
            std::uint32_t out = 0;
            if (argb_) {
                out = pixels::Premultiplied(argb);
            } else {
                const unsigned long behind = XGetPixel(pixels, column, row);
                out = pixels::Over(
                    argb, red.Read(behind) << 16 | green.Read(behind) << 8 | blue.Read(behind));
            }
            XPutPixel(pixels, column, row,
                      alpha.Write(out >> 24) | red.Write(out >> 16 & 0xFF) |
                          green.Write(out >> 8 & 0xFF) | blue.Write(out & 0xFF));
        }
    }
    const OwnedGc gc(XCreateGC(x.display, window, 0, nullptr));
    XPutImage(x.display, window, gc.get(), pixels, 0, 0, 0, 0, w, h);
    XFlush(x.display);
}

}  // namespace x11
