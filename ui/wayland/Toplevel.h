#pragma once
// A top-level window on the compositor: an xdg-shell toplevel with the desktop's frame (drawn by
// the compositor where it offers to), whose client area the program draws into shared memory.
//
// Sizes are the window's own pixels, the layout's; the compositor shows them at the output's
// scale, so a window laid out for scale 2 is drawn at twice the size and shown crisp. Mapping
// is the toplevel made; unmapping destroys it, and the next map makes it afresh.
#include <wayland-client.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/Geometry.h"
#include "ui/raster/Face.h"
#include "ui/raster/Target.h"
#include "ui/wayland/Client.h"

struct xdg_surface;
struct xdg_toplevel;
struct zxdg_toplevel_decoration_v1;
struct xdg_surface_listener;
struct xdg_toplevel_listener;

namespace wayland {

class ShmBuffer;

class Toplevel {
public:
    struct Events {
        std::function<void(const raster::Target&)> paint;
        std::function<void()> close;
        // The toplevel became the active window, or stopped being it.
        std::function<void(bool)> activated;
    };
    Toplevel(std::u16string title, int width, int height, int scale, Events events,
             InputTarget& input);
    ~Toplevel();
    Toplevel(const Toplevel&) = delete;
    Toplevel& operator=(const Toplevel&) = delete;

    // Made and shown, belonging to the parent's window where given (kept above it).
    void Map(const Toplevel* parent);
    void Unmap() noexcept;
    bool Mapped() const noexcept { return toplevel_ != nullptr; }
    void Minimize();
    // Asks the compositor to bring the window to the front and give it the keyboard, on the
    // strength of the user's latest press.
    void Activate();
    void SetParent(const Toplevel* parent);

    int Width() const noexcept { return width_; }
    int Height() const noexcept { return height_; }
    int Scale() const noexcept { return scale_; }
    void Resize(int width, int height);
    // Draws the client area again soon, once for any number of calls.
    void Invalidate() noexcept;
    wl_surface* Surface() const noexcept { return surface_; }

private:
    void OnConfigure(std::uint32_t serial);
    void Paint();

    std::u16string title_;
    int width_, height_;  // the client area as designed, or as the compositor sized it
    int designWidth_, designHeight_;
    int scale_;
    Events events_;
    InputTarget& input_;

    wl_surface* surface_ = nullptr;
    xdg_surface* xdgSurface_ = nullptr;
    xdg_toplevel* toplevel_ = nullptr;
    zxdg_toplevel_decoration_v1* decoration_ = nullptr;
    bool configured_ = false;
    bool paintPosted_ = false;
    bool waitingForBuffer_ = false;
    int pendingWidth_ = 0, pendingHeight_ = 0;
    bool pendingActive_ = false, active_ = false;
    std::vector<std::unique_ptr<ShmBuffer>> buffers_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);

    static const ::xdg_surface_listener surfaceListener;
    static const ::xdg_toplevel_listener toplevelListener;
};

}  // namespace wayland
