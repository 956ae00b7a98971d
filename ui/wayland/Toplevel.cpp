#include "ui/wayland/Toplevel.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "base/Error.h"
#include "base/Text.h"
#include "fractional-scale-v1-client.h"
#include "viewporter-client.h"
#include "xdg-activation-v1-client.h"
#include "xdg-decoration-unstable-v1-client.h"
#include "xdg-shell-client.h"

namespace wayland {

namespace {
// The largest side, in the surface's own units, a compositor may size a window to.
constexpr std::int32_t kMaxSide = 16384;
}  // namespace

// One picture of the client area in memory the compositor reads: busy from its attachment until
// the compositor releases it.
class ShmBuffer {
public:
    ShmBuffer(int width, int height, std::function<void()> released)
        : width_(width), height_(height), released_(std::move(released)) {
        const std::size_t size = static_cast<std::size_t>(width) * 4 * static_cast<std::size_t>(height);
        const int fd = ::memfd_create("snimar-window", MFD_CLOEXEC);
        if (fd < 0) throw base::Error(base::Failure::WindowNotCreated);
        if (::ftruncate(fd, static_cast<off_t>(size)) < 0) {
            ::close(fd);
            throw base::Error(base::Failure::WindowNotCreated);
        }
        void* pixels = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        if (pixels == MAP_FAILED) {
            ::close(fd);
            throw base::Error(base::Failure::WindowNotCreated);
        }
        pixels_ = static_cast<std::uint32_t*>(pixels);
        size_ = size;
        wl_shm_pool* pool =
            wl_shm_create_pool(Client::Get().shm(), fd, static_cast<std::int32_t>(size));
        buffer_ = wl_shm_pool_create_buffer(pool, 0, width, height, width * 4,
                                            WL_SHM_FORMAT_XRGB8888);
        wl_shm_pool_destroy(pool);
        ::close(fd);
        static const wl_buffer_listener listener = {
            .release =
                [](void* data, wl_buffer*) {
                    auto& self = *static_cast<ShmBuffer*>(data);
                    self.busy_ = false;
                    self.released_();
                },
        };
        wl_buffer_add_listener(buffer_, &listener, this);
    }
    ~ShmBuffer() {
        wl_buffer_destroy(buffer_);
        ::munmap(pixels_, size_);
    }
    ShmBuffer(const ShmBuffer&) = delete;
    ShmBuffer& operator=(const ShmBuffer&) = delete;

    bool Fits(int width, int height) const noexcept { return width == width_ && height == height_; }
    bool busy() const noexcept { return busy_; }
    raster::Target Target() const noexcept { return {pixels_, width_, height_, width_}; }
    void Attach(wl_surface* surface) {
        busy_ = true;
        wl_surface_attach(surface, buffer_, 0, 0);
    }

private:
    int width_, height_;
    std::uint32_t* pixels_ = nullptr;
    std::size_t size_ = 0;
    wl_buffer* buffer_ = nullptr;
    bool busy_ = false;
    std::function<void()> released_;
};

const xdg_surface_listener Toplevel::surfaceListener = {
    .configure = [](void* data, xdg_surface*, std::uint32_t serial) {
        static_cast<Toplevel*>(data)->OnConfigure(serial);
    },
};

const xdg_toplevel_listener Toplevel::toplevelListener = {
    .configure = [](void* data, xdg_toplevel*, std::int32_t width, std::int32_t height,
                    wl_array* states) {
        auto& self = *static_cast<Toplevel*>(data);
        self.pendingWidth_ = width;
        self.pendingHeight_ = height;
        self.pendingActive_ = false;
        const auto* state = static_cast<const std::uint32_t*>(states->data);
        for (std::size_t i = 0; i < states->size / sizeof *state; ++i) {
            if (state[i] == XDG_TOPLEVEL_STATE_ACTIVATED) self.pendingActive_ = true;
        }
    },
    .close = [](void* data, xdg_toplevel*) {
        auto& self = *static_cast<Toplevel*>(data);
        Client::Get().Post([&self, alive = std::weak_ptr<bool>(self.alive_)] {
            if (alive.lock() && self.events_.close) self.events_.close();
        });
    },
    .configure_bounds = [](void*, xdg_toplevel*, std::int32_t, std::int32_t) {},
    .wm_capabilities = [](void*, xdg_toplevel*, wl_array*) {},
};

Toplevel::Toplevel(std::u16string title, int width, int height, double scale, Events events,
                   InputTarget& input)
    : title_(std::move(title)),
      width_(width),
      height_(height),
      designWidth_(width),
      designHeight_(height),
      scale_(std::max(1.0, scale)),
      events_(std::move(events)),
      input_(input) {}

int Toplevel::Pixels(double logical) const noexcept {
    return static_cast<int>(std::floor(logical * scale_));
}

int Toplevel::Logical(int pixels) const noexcept {
    return std::max(1, static_cast<int>(std::lround(pixels / scale_)));
}

Toplevel::~Toplevel() { Unmap(); }

void Toplevel::Map(const Toplevel* parent) {
    if (toplevel_) return;
    Client& client = Client::Get();
    surface_ = wl_compositor_create_surface(client.compositor());
    if (!surface_) throw base::Error(base::Failure::WindowNotCreated);
    if (client.viewporter()) {
        viewport_ = wp_viewporter_get_viewport(client.viewporter(), surface_);
        bufferScale_ = 1;
        if (client.fractionalScale()) {
            fractional_ = wp_fractional_scale_manager_v1_get_fractional_scale(
                client.fractionalScale(), surface_);
            static const wp_fractional_scale_v1_listener listener = {
                .preferred_scale =
                    [](void* data, wp_fractional_scale_v1*, std::uint32_t scale120) {
                        static_cast<Toplevel*>(data)->Rescale(scale120 / 120.0);
                    },
            };
            wp_fractional_scale_v1_add_listener(fractional_, &listener, this);
        }
    } else {
        bufferScale_ = std::max(1, static_cast<int>(std::lround(scale_)));
        wl_surface_set_buffer_scale(surface_, bufferScale_);
    }
    xdgSurface_ = xdg_wm_base_get_xdg_surface(client.shell(), surface_);
    xdg_surface_add_listener(xdgSurface_, &surfaceListener, this);
    toplevel_ = xdg_surface_get_toplevel(xdgSurface_);
    xdg_toplevel_add_listener(toplevel_, &toplevelListener, this);
    xdg_toplevel_set_title(toplevel_, base::ToUtf8(title_).c_str());
    xdg_toplevel_set_app_id(toplevel_, "snimar");
    // Never smaller than designed: the controls keep their places.
    xdg_toplevel_set_min_size(toplevel_, Logical(designWidth_), Logical(designHeight_));
    SetParent(parent);
    if (client.decorations()) {
        decoration_ =
            zxdg_decoration_manager_v1_get_toplevel_decoration(client.decorations(), toplevel_);
        zxdg_toplevel_decoration_v1_set_mode(decoration_,
                                             ZXDG_TOPLEVEL_DECORATION_V1_MODE_SERVER_SIDE);
    }
    client.Listen(surface_, input_);
    configured_ = false;
    width_ = designWidth_;
    height_ = designHeight_;
    // The first commit carries no picture: the compositor answers with the first configure.
    wl_surface_commit(surface_);
}

void Toplevel::Unmap() noexcept {
    if (!surface_) return;
    Client::Get().StopListening(surface_);
    if (decoration_) zxdg_toplevel_decoration_v1_destroy(decoration_);
    if (fractional_) wp_fractional_scale_v1_destroy(fractional_);
    if (viewport_) wp_viewport_destroy(viewport_);
    fractional_ = nullptr;
    viewport_ = nullptr;
    if (toplevel_) xdg_toplevel_destroy(toplevel_);
    if (xdgSurface_) xdg_surface_destroy(xdgSurface_);
    wl_surface_destroy(surface_);
    decoration_ = nullptr;
    toplevel_ = nullptr;
    xdgSurface_ = nullptr;
    surface_ = nullptr;
    configured_ = false;
    active_ = false;
    buffers_.clear();
    wl_display_flush(Client::Get().display());
}

void Toplevel::SetParent(const Toplevel* parent) {
    if (toplevel_) xdg_toplevel_set_parent(toplevel_, parent ? parent->toplevel_ : nullptr);
}

void Toplevel::Minimize() {
    if (toplevel_) xdg_toplevel_set_minimized(toplevel_);
}

void Toplevel::Activate() {
    Client& client = Client::Get();
    if (!surface_ || !client.activation()) return;
    xdg_activation_token_v1* token = xdg_activation_v1_get_activation_token(client.activation());
    // The token is asked for this surface, with the press that asked for it where there was one.
    struct Asked {
        Toplevel* window;
        std::weak_ptr<bool> alive;
    };
    static const xdg_activation_token_v1_listener granted = {
        .done = [](void* data, xdg_activation_token_v1* done, const char* name) {
            const std::unique_ptr<Asked> asked(static_cast<Asked*>(data));
            if (asked->alive.lock() && asked->window->surface_) {
                xdg_activation_v1_activate(Client::Get().activation(), name,
                                           asked->window->surface_);
            }
            xdg_activation_token_v1_destroy(done);
        },
    };
    xdg_activation_token_v1_add_listener(token, &granted, new Asked{this, alive_});
    if (client.lastInputSerial() && client.seat()) {
        xdg_activation_token_v1_set_serial(token, client.lastInputSerial(), client.seat());
    }
    xdg_activation_token_v1_set_surface(token, surface_);
    xdg_activation_token_v1_commit(token);
}

void Toplevel::Resize(int width, int height) {
    designWidth_ = width;
    designHeight_ = height;
    width_ = std::max(width_, width);
    height_ = std::max(height_, height);
    if (toplevel_) xdg_toplevel_set_min_size(toplevel_, Logical(width), Logical(height));
    Invalidate();
}

void Toplevel::OnConfigure(std::uint32_t serial) {
    xdg_surface_ack_configure(xdgSurface_, serial);
    // A size of 0 leaves it to the program; any other is the compositor's (a tiling one's),
    // within what any screen has.
    const auto side = [this](std::int32_t asked, int design) {
        return asked > 0 ? std::max(design, Pixels(std::clamp(asked, 1, kMaxSide))) : design;
    };
    const int width = side(pendingWidth_, designWidth_);
    const int height = side(pendingHeight_, designHeight_);
    const bool resized = width != width_ || height != height_;
    width_ = width;
    height_ = height;
    if (!configured_ || resized) {
        configured_ = true;
        Paint();
    }
    if (pendingActive_ != active_) {
        active_ = pendingActive_;
        Client::Get().Post([this, alive = std::weak_ptr<bool>(alive_), active = active_] {
            if (alive.lock() && events_.activated) events_.activated(active);
        });
    }
}

void Toplevel::Rescale(double scale) {
    // The layout stays as it was made; the compositor is told anew how large it is in its units.
    if (scale <= 0 || scale > 8 || scale == scale_) return;
    scale_ = scale;
    if (toplevel_) xdg_toplevel_set_min_size(toplevel_, Logical(designWidth_), Logical(designHeight_));
    Invalidate();
}

void Toplevel::Invalidate() noexcept {
    if (!configured_ || paintPosted_) return;
    paintPosted_ = true;
    Client::Get().Post([this, alive = std::weak_ptr<bool>(alive_)] {
        if (!alive.lock()) return;
        paintPosted_ = false;
        Paint();
    });
}

void Toplevel::Paint() {
    if (!surface_ || !configured_) return;
    // Under a whole buffer scale the buffer's sides are multiples of it, as the protocol asks:
    // the rest of the last row and column is the client area's too.
    const int width = (width_ + bufferScale_ - 1) / bufferScale_ * bufferScale_;
    const int height = (height_ + bufferScale_ - 1) / bufferScale_ * bufferScale_;
    std::erase_if(buffers_, [&](const auto& b) { return !b->busy() && !b->Fits(width, height); });
    ShmBuffer* free = nullptr;
    for (const auto& buffer : buffers_) {
        if (!buffer->busy() && buffer->Fits(width, height)) free = buffer.get();
    }
    if (!free) {
        if (buffers_.size() >= 2) {
            // The compositor holds both pictures: draw when it lets one go.
            waitingForBuffer_ = true;
            return;
        }
        buffers_.push_back(std::make_unique<ShmBuffer>(width, height, [this] {
            if (!waitingForBuffer_) return;
            waitingForBuffer_ = false;
            Invalidate();
        }));
        free = buffers_.back().get();
    }
    const raster::Target target = free->Target();
    if (events_.paint) events_.paint(target);
    free->Attach(surface_);
    if (viewport_) wp_viewport_set_destination(viewport_, Logical(width), Logical(height));
    wl_surface_damage_buffer(surface_, 0, 0, width, height);
    wl_surface_commit(surface_);
}

}  // namespace wayland
