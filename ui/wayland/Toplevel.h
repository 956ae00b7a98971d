#pragma once
// A top-level window on the compositor: an xdg-shell toplevel with the desktop's frame, drawn
// by the compositor where it offers to (xdg-decoration) and by libdecor where it does not, whose
// client area the program draws into shared memory.
//
// Sizes are the window's own pixels, the layout's, laid out for the output's scale: a viewport
// tells the compositor the surface's size in its own units, so that it shows each of the
// window's pixels as one of the output's, crisp at 1.25 and 1.5 as at 2 (a whole buffer scale
// where no viewport is offered). Mapping is the toplevel made; unmapping destroys it, and the
// next map makes it afresh.
#include <wayland-client.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/raster/Target.h"
#include "ui/wayland/Client.h"

struct wp_viewport;
struct wp_fractional_scale_v1;

namespace wayland {

class WindowBuffer;

class Toplevel {
public:
    struct Events {
        std::function<void(const raster::Target&)> paint;
        std::function<void()> close;
        // The toplevel became the active window, or stopped being it.
        std::function<void(bool)> activated;
    };
    Toplevel(std::u16string title, int width, int height, double scale, Events events,
             InputTarget& input);
    ~Toplevel();
    Toplevel(const Toplevel&) = delete;
    Toplevel& operator=(const Toplevel&) = delete;

    // Made and shown, belonging to the parent's window where given (kept above it).
    void Map(const Toplevel* parent);
    void Unmap() noexcept;
    void Minimize();
    // Asks the compositor to bring the window to the front and give it the keyboard, on the
    // strength of the user's latest press.
    void Activate();
    // Takes the focus the desktop gave for the window shown next (the launcher's token for the
    // first, a panel's for a click on the tray icon), where it gave any.
    void ActivateAsGiven();
    void SetParent(const Toplevel* parent);

    int Width() const noexcept { return width_; }
    int Height() const noexcept { return height_; }
    // How many of the window's pixels one of the surface's (logical) units is.
    double Scale() const noexcept { return scale_; }
    // A length in the surface's units as the window's pixels, and back.
    int Pixels(double logical) const noexcept;
    int Logical(int pixels) const noexcept;
    void Resize(int width, int height);
    // Draws the client area again soon, once for any number of calls.
    void Invalidate() noexcept;
    wl_surface* Surface() const noexcept { return surface_; }

    // What the desktop's shell makes of the surface (a role of each kind in Toplevel.cpp).
    class Role;
    // The shell asked for a size in its units (0: the window's own) and told whether the
    // window is the active one; the role has acknowledged it.
    void Configured(int width, int height, bool active);
    // The shell asked the window to close (its frame's button, Alt+F4).
    void CloseAsked();

private:
    // The compositor's preferred scale for the surface.
    void Rescale(double scale);
    void Paint();

    std::u16string title_;
    int width_, height_;  // the client area as designed, or as the compositor sized it
    int designWidth_, designHeight_;
    double scale_;
    int bufferScale_ = 1;  // where no viewport shows the picture at the window's own scale
    Events events_;
    InputTarget& input_;

    wl_surface* surface_ = nullptr;
    wp_viewport* viewport_ = nullptr;
    wp_fractional_scale_v1* fractional_ = nullptr;
    std::unique_ptr<Role> role_;
    bool configured_ = false;
    bool paintPosted_ = false;
    bool waitingForBuffer_ = false;
    bool active_ = false;
    std::vector<std::unique_ptr<WindowBuffer>> buffers_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace wayland
