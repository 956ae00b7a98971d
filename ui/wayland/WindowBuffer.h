#pragma once
// One picture of a window's client area in memory the compositor reads: busy from its
// attachment until the compositor releases it.
#include <wayland-client.h>

#include <cstddef>
#include <cstdint>
#include <functional>

#include "ui/raster/Target.h"

namespace wayland {

class WindowBuffer {
public:
    // Throws WindowNotCreated where the memory cannot be had. `released` runs from inside
    // libwayland: it must not throw.
    WindowBuffer(int width, int height, std::function<void()> released);
    ~WindowBuffer();
    WindowBuffer(const WindowBuffer&) = delete;
    WindowBuffer& operator=(const WindowBuffer&) = delete;

    bool Fits(int width, int height) const noexcept { return width == width_ && height == height_; }
    bool busy() const noexcept { return busy_; }
    raster::Target Target() const noexcept { return {pixels_, width_, height_, width_}; }
    void Attach(wl_surface* surface);

private:
    int width_, height_;
    std::uint32_t* pixels_ = nullptr;
    std::size_t size_ = 0;
    wl_buffer* buffer_ = nullptr;
    bool busy_ = false;
    std::function<void()> released_;
};

}  // namespace wayland
