#pragma once
// What the desktop's shell makes of a window's surface: an xdg-shell toplevel, framed by the
// compositor where it offers xdg-decoration, else by libdecor, which draws the frame in the
// program and makes the toplevel itself. Each reports its configures and close requests to its
// Toplevel.
#include <wayland-client.h>

#include <memory>
#include <string>

#include "ui/wayland/Toplevel.h"

namespace wayland {

class Toplevel::Role {
public:
    virtual ~Role() = default;
    virtual void SetParent(const Role* parent) = 0;
    // In the surface's units.
    virtual void SetMinSize(int width, int height) = 0;
    virtual void Minimize() = 0;
    // Before the surface's commit of a picture of this size, in the surface's units.
    virtual void Committing(int width, int height) = 0;
};

// The role the session's compositor calls for, made and mapped: its first configure follows.
std::unique_ptr<Toplevel::Role> MakeRole(Toplevel& window, wl_surface* surface,
                                         const std::string& title, int minWidth, int minHeight);

}  // namespace wayland
