#include "ui/wayland/Toplevel.h"

#include <algorithm>
#include <cmath>

#include "base/Error.h"
#include "base/Text.h"
#include "fractional-scale-v1-client.h"
#include "ui/wayland/OutputChoice.h"
#include "ui/wayland/ShellRoles.h"
#include "ui/wayland/ViewportSize.h"
#include "ui/wayland/WindowBuffer.h"
#include "viewporter-client.h"
#include "xdg-activation-v1-client.h"

namespace wayland {

namespace {

// The largest side, in the surface's own units, a compositor may size a window to.
constexpr int kMaxSide = 16384;
// No screen is larger, in its own pixels (an 8K one is 7680 wide).
constexpr int kMaxPixels = 8192;
// The largest scale any output has: past it the compositor's word is not taken.
constexpr double kMaxScale = 8;

// The most a compositor may size a window to, in its pixels: what the largest output shows, a
// window filling one of them (a tiling compositor's). Each of its buffers is this large.
PixelSize Room() noexcept {
    PixelSize room{0, 0};
    for (const OutputInfo& output : Client::Get().outputs()) {
        const PixelSize shown = TurnedSize(output.modeWidth, output.modeHeight, output.transform);
        room.width = std::max(room.width, std::min(shown.width, kMaxPixels));
        room.height = std::max(room.height, std::min(shown.height, kMaxPixels));
    }
    return room;
}

}  // namespace

Toplevel::Toplevel(std::u16string title, int width, int height, double scale, Events events,
                   InputTarget& input)
    : title_(std::move(title)),
      width_(width),
      height_(height),
      designWidth_(width),
      designHeight_(height),
      scale_(std::clamp(scale, 1.0, kMaxScale)),
      events_(std::move(events)),
      input_(input) {}

Toplevel::~Toplevel() { Unmap(); }

int Toplevel::Pixels(double logical) const noexcept {
    return static_cast<int>(std::floor(logical * scale_));
}

int Toplevel::Logical(int pixels) const noexcept {
    return std::max(1, static_cast<int>(std::lround(pixels / scale_)));
}

void Toplevel::Map(const Toplevel* parent) {
    if (role_) return;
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
    client.Listen(surface_, input_);
    configured_ = false;
    width_ = designWidth_;
    height_ = designHeight_;
    try {
        // Never smaller than designed: the controls keep their places.
        role_ = MakeRole(*this, surface_, base::ToUtf8(title_), Logical(designWidth_),
                         Logical(designHeight_));
    } catch (...) {
        Unmap();
        throw;
    }
    SetParent(parent);
}

void Toplevel::Unmap() noexcept {
    if (!surface_) return;
    Client::Get().StopListening(surface_);
    role_.reset();
    if (fractional_) wp_fractional_scale_v1_destroy(fractional_);
    if (viewport_) wp_viewport_destroy(viewport_);
    wl_surface_destroy(surface_);
    fractional_ = nullptr;
    viewport_ = nullptr;
    surface_ = nullptr;
    configured_ = false;
    active_ = false;
    buffers_.clear();
    wl_display_flush(Client::Get().display());
}

void Toplevel::SetParent(const Toplevel* parent) {
    if (role_) role_->SetParent(parent ? parent->role_.get() : nullptr);
}

void Toplevel::Minimize() {
    if (role_) role_->Minimize();
}

void Toplevel::Activate() {
    Client& client = Client::Get();
    if (!surface_ || !client.activation()) return;
    if (const std::string given = client.GiveActivationToken(); !given.empty()) {
        xdg_activation_v1_activate(client.activation(), given.c_str(), surface_);
        return;
    }
    // The token is asked for this surface, with the press that asked for it where there was one.
    struct Asked {
        Toplevel* window;
        std::weak_ptr<bool> alive;
    };
    static const xdg_activation_token_v1_listener granted = {
        .done =
            [](void* data, xdg_activation_token_v1* done, const char* name) {
                const std::unique_ptr<Asked> asked(static_cast<Asked*>(data));
                if (asked->alive.lock() && asked->window->surface_) {
                    xdg_activation_v1_activate(Client::Get().activation(), name,
                                               asked->window->surface_);
                }
                xdg_activation_token_v1_destroy(done);
            },
    };
    xdg_activation_token_v1* token = xdg_activation_v1_get_activation_token(client.activation());
    xdg_activation_token_v1_add_listener(token, &granted, new Asked{this, alive_});
    if (client.lastInputSerial() && client.seat()) {
        xdg_activation_token_v1_set_serial(token, client.lastInputSerial(), client.seat());
    }
    xdg_activation_token_v1_set_surface(token, surface_);
    xdg_activation_token_v1_commit(token);
}

void Toplevel::ActivateAsGiven() {
    Client& client = Client::Get();
    const std::string token = client.GiveActivationToken();
    if (token.empty() || !surface_ || !client.activation()) return;
    xdg_activation_v1_activate(client.activation(), token.c_str(), surface_);
}

void Toplevel::Resize(int width, int height) {
    designWidth_ = width;
    designHeight_ = height;
    width_ = std::max(width_, width);
    height_ = std::max(height_, height);
    if (role_) role_->SetMinSize(Logical(width), Logical(height));
    Invalidate();
}

void Toplevel::Rescale(double scale) {
    // The layout stays as it was made; the compositor is told anew how large it is in its units.
    if (scale < 1 || scale > kMaxScale || scale == scale_) return;
    scale_ = scale;
    if (role_) role_->SetMinSize(Logical(designWidth_), Logical(designHeight_));
    Invalidate();
}

void Toplevel::Configured(int width, int height, bool active) {
    // A size of 0 leaves it to the program; any other is the compositor's (a tiling one's),
    // within the largest output, and never below the design.
    const PixelSize room = Room();
    const auto side = [this](int asked, int design, int most) {
        return asked > 0
                   ? std::clamp(Pixels(std::min(asked, kMaxSide)), design, std::max(design, most))
                   : design;
    };
    const int newWidth = side(width, designWidth_, room.width);
    const int newHeight = side(height, designHeight_, room.height);
    const bool resized = newWidth != width_ || newHeight != height_;
    width_ = newWidth;
    height_ = newHeight;
    if (!configured_ || resized) {
        configured_ = true;
        Invalidate();
    } else if (!paintPosted_ && surface_) {
        // Nothing to draw anew: the commit alone puts the acknowledged state in force, which the
        // compositor may wait for before it shows the window (sway, for 200 ms).
        wl_surface_commit(surface_);
    }
    if (active != active_) {
        active_ = active;
        Client::Get().Post([this, alive = std::weak_ptr<bool>(alive_), active] {
            if (alive.lock() && events_.activated) events_.activated(active);
        });
    }
}

void Toplevel::CloseAsked() {
    Client::Get().Post([this, alive = std::weak_ptr<bool>(alive_)] {
        if (alive.lock() && events_.close) events_.close();
    });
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
    // Under a whole buffer scale the buffer's sides are multiples of it, as the protocol asks;
    // through a viewport, whole units at the scale. The rest of the last rows and columns is the
    // client area's too.
    const ViewportSide across = viewport_
                                    ? SideAtScale(width_, scale_)
                                    : ViewportSide{(width_ + bufferScale_ - 1) / bufferScale_, 0};
    const ViewportSide down = viewport_
                                  ? SideAtScale(height_, scale_)
                                  : ViewportSide{(height_ + bufferScale_ - 1) / bufferScale_, 0};
    const int width = viewport_ ? across.pixels : across.units * bufferScale_;
    const int height = viewport_ ? down.pixels : down.units * bufferScale_;
    std::erase_if(buffers_, [&](const auto& b) { return !b->busy() && !b->Fits(width, height); });
    WindowBuffer* free = nullptr;
    for (const auto& buffer : buffers_) {
        if (!buffer->busy() && buffer->Fits(width, height)) free = buffer.get();
    }
    if (!free) {
        if (buffers_.size() >= 2) {
            // The compositor holds both pictures: draw when it lets one go.
            waitingForBuffer_ = true;
            return;
        }
        buffers_.push_back(std::make_unique<WindowBuffer>(width, height, [this] {
            if (!waitingForBuffer_) return;
            waitingForBuffer_ = false;
            Invalidate();
        }));
        free = buffers_.back().get();
    }
    const raster::Target target = free->Target();
    if (events_.paint) events_.paint(target);
    free->Attach(surface_);
    if (viewport_) wp_viewport_set_destination(viewport_, across.units, down.units);
    role_->Committing(across.units, down.units);
    wl_surface_damage_buffer(surface_, 0, 0, width, height);
    wl_surface_commit(surface_);
}

}  // namespace wayland
