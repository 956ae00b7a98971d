#include "ui/wayland/Client.h"

#include <libdecor.h>
#include <poll.h>
#include <unistd.h>
#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/Error.h"
#include "base/Text.h"
#include "fractional-scale-v1-client.h"
#include "ui/Application.h"
#include "ui/Texts.h"
#include "ui/wayland/BoundedDispatch.h"
#include "ui/wayland/CopyChoice.h"
#include "ui/wayland/DisplaySocket.h"
#include "ui/wayland/OutputChoice.h"
#include "viewporter-client.h"
#include "xdg-activation-v1-client.h"
#include "xdg-decoration-unstable-v1-client.h"
#include "xdg-output-unstable-v1-client.h"
#include "xdg-shell-client.h"

namespace wayland {

namespace {

// A compositor answers a new client within milliseconds: past this the program is an X client.
constexpr std::chrono::seconds kAnswerLimit{3};
// Scales beyond this are no output's: the windows would not fit any memory.
constexpr std::int32_t kMaxScale = 8;
// Nor is a side longer than this: the shot's surface would be gigabytes.
constexpr std::int32_t kMaxModeSide = 16384;

template <class T>
T* BindGlobal(wl_registry* registry, std::uint32_t name, const wl_interface& interface,
              std::uint32_t offered, std::uint32_t wanted) {
    return static_cast<T*>(wl_registry_bind(registry, name, &interface, std::min(offered, wanted)));
}

const xdg_wm_base_listener kShellListener = {
    .ping = [](void*, xdg_wm_base* shell,
               std::uint32_t serial) { xdg_wm_base_pong(shell, serial); },
};

// Keeps its connection for the process: the windows' proxies may outlive any owner of it.
Client* made = nullptr;

}  // namespace

const wl_output_listener Client::outputListener = {
    .geometry =
        [](void* data, wl_output* output, std::int32_t x, std::int32_t y, std::int32_t,
           std::int32_t, std::int32_t, const char*, const char*, std::int32_t transform) {
            auto& self = *static_cast<Client*>(data);
            const auto at = std::find(self.outputs_.begin(), self.outputs_.end(), output);
            OutputInfo& info =
                self.outputInfo_[static_cast<std::size_t>(at - self.outputs_.begin())];
            info.x = x;
            info.y = y;
            info.transform = transform;
        },
    .mode =
        [](void* data, wl_output* output, std::uint32_t flags, std::int32_t width,
           std::int32_t height, std::int32_t) {
            if (!(flags & WL_OUTPUT_MODE_CURRENT)) return;
            auto& self = *static_cast<Client*>(data);
            const auto at = std::find(self.outputs_.begin(), self.outputs_.end(), output);
            OutputInfo& info =
                self.outputInfo_[static_cast<std::size_t>(at - self.outputs_.begin())];
            // A mode no screen has tells no size.
            const bool sized = width > 0 && height > 0 && std::max(width, height) <= kMaxModeSide;
            info.modeWidth = sized ? width : 0;
            info.modeHeight = sized ? height : 0;
        },
    .done = [](void*, wl_output*) {},
    .scale =
        [](void* data, wl_output* output, std::int32_t factor) {
            auto& self = *static_cast<Client*>(data);
            const auto at = std::find(self.outputs_.begin(), self.outputs_.end(), output);
            self.outputInfo_[static_cast<std::size_t>(at - self.outputs_.begin())].scale =
                std::clamp(factor, 1, kMaxScale);
        },
    .name = [](void*, wl_output*, const char*) {},
    .description = [](void*, wl_output*, const char*) {},
};

const zxdg_output_v1_listener Client::xdgOutputListener = {
    .logical_position = [](void*, zxdg_output_v1*, std::int32_t, std::int32_t) {},
    .logical_size =
        [](void* data, zxdg_output_v1* output, std::int32_t width, std::int32_t height) {
            auto& self = *static_cast<Client*>(data);
            const auto at = std::find(self.xdgOutputs_.begin(), self.xdgOutputs_.end(), output);
            if (at == self.xdgOutputs_.end()) return;
            OutputInfo& info =
                self.outputInfo_[static_cast<std::size_t>(at - self.xdgOutputs_.begin())];
            info.logicalWidth = width;
            info.logicalHeight = height;
        },
    .done = [](void*, zxdg_output_v1*) {},
    .name = [](void*, zxdg_output_v1*, const char*) {},
    .description = [](void*, zxdg_output_v1*, const char*) {},
};

double OutputInfo::Scale() const noexcept {
    const int shown = TurnedSize(modeWidth, modeHeight, transform).width;
    // A layout as large as the mode is one in the outputs' own pixels (GNOME's unless its
    // fractional scaling is on): there the whole scale is the one windows are shown at.
    if (logicalWidth > 0 && shown > 0 && logicalWidth != shown) {
        return std::clamp(static_cast<double>(shown) / logicalWidth, 1.0,
                          static_cast<double>(kMaxScale));
    }
    return scale;
}

const wl_registry_listener Client::registryListener = {
    .global =
        [](void* data, wl_registry* registry, std::uint32_t name, const char* interface,
           std::uint32_t version) {
            static_cast<Client*>(data)->Bind(registry, name, interface, version);
        },
    .global_remove = [](void*, wl_registry*, std::uint32_t) {},
};

void Client::Bind(wl_registry* registry, std::uint32_t name, const char* interface,
                  std::uint32_t version) {
    const std::string_view kind = interface;
    if (kind == wl_compositor_interface.name) {
        // The windows' surfaces take damage in buffer pixels and a buffer scale (version 4): an
        // older compositor is none for them.
        if (version >= 4) {
            compositor_ =
                BindGlobal<wl_compositor>(registry, name, wl_compositor_interface, version, 4);
        }
    } else if (kind == wl_subcompositor_interface.name) {
        subsurfaces_ = true;
    } else if (kind == wl_shm_interface.name) {
        shm_ = BindGlobal<wl_shm>(registry, name, wl_shm_interface, version, 1);
    } else if (kind == xdg_wm_base_interface.name) {
        shell_ = BindGlobal<xdg_wm_base>(registry, name, xdg_wm_base_interface, version, 2);
        xdg_wm_base_add_listener(shell_, &kShellListener, this);
    } else if (kind == zxdg_decoration_manager_v1_interface.name) {
        decorations_ = BindGlobal<zxdg_decoration_manager_v1>(
            registry, name, zxdg_decoration_manager_v1_interface, version, 1);
    } else if (kind == wp_viewporter_interface.name) {
        viewporter_ =
            BindGlobal<wp_viewporter>(registry, name, wp_viewporter_interface, version, 1);
    } else if (kind == wp_fractional_scale_manager_v1_interface.name) {
        fractional_ = BindGlobal<wp_fractional_scale_manager_v1>(
            registry, name, wp_fractional_scale_manager_v1_interface, version, 1);
    } else if (kind == xdg_activation_v1_interface.name) {
        activation_ =
            BindGlobal<xdg_activation_v1>(registry, name, xdg_activation_v1_interface, version, 1);
    } else if (kind == wl_seat_interface.name && !seat_) {
        seat_ = BindGlobal<wl_seat>(registry, name, wl_seat_interface, version, 5);
        wl_seat_add_listener(seat_, &seatListener, this);
    } else if (kind == zxdg_output_manager_v1_interface.name && !outputManager_) {
        outputManager_ = BindGlobal<zxdg_output_manager_v1>(
            registry, name, zxdg_output_manager_v1_interface, version, 2);
    } else if (kind == wl_output_interface.name) {
        auto* output = BindGlobal<wl_output>(registry, name, wl_output_interface, version, 2);
        outputs_.push_back(output);
        outputInfo_.emplace_back();
        xdgOutputs_.push_back(nullptr);
        wl_output_add_listener(output, &outputListener, this);
    }
}

Client::Client() {
    // Only WAYLAND_DISPLAY says where the compositor is (a descriptor in WAYLAND_SOCKET may be
    // anything by now), and one that accepts late or never answers costs no more than the wait.
    const wayland::Deadline deadline = std::chrono::steady_clock::now() + kAnswerLimit;
    // libwayland's own complaints would add lines to the one report the program makes.
    wl_log_set_handler_client([](const char*, va_list) {});
    bool answered = false;
    try {
        display_ = wl_display_connect_to_fd(ConnectDisplay(deadline).release());
        if (!display_) throw base::Error(base::Failure::NoDisplay);
        xkb_ = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
        // So would xkbcommon's: a keymap it cannot compile leaves the keys unread, silently.
        if (xkb_) {
            xkb_context_set_log_fn(xkb_, [](xkb_context*, xkb_log_level, const char*, va_list) {});
        }
        registry_ = wl_display_get_registry(display_);
        wl_registry_add_listener(registry_, &registryListener, this);
        // The globals, then what the seat and the outputs say of themselves.
        BoundedRoundtrip(display_, deadline);
        if (outputManager_) {
            for (std::size_t i = 0; i < outputs_.size(); ++i) {
                xdgOutputs_[i] = zxdg_output_manager_v1_get_xdg_output(outputManager_, outputs_[i]);
                zxdg_output_v1_add_listener(xdgOutputs_[i], &xdgOutputListener, this);
            }
        }
        BoundedRoundtrip(display_, deadline);
        answered = true;
    } catch (const CopyFailed&) {
        // Disconnected below, whatever globals it told before it fell silent.
    }
    if (!answered || wl_display_get_error(display_) || !compositor_ || !shm_ || !shell_ || !xkb_) {
        if (display_) Abandon();
        throw base::Error(base::Failure::NoDisplay);
    }
}

void Client::Abandon() noexcept {
    // Disconnecting frees none of what the globals were made into.
    const auto release = [](auto* proxy) {
        if (proxy) wl_proxy_destroy(reinterpret_cast<wl_proxy*>(proxy));
    };
    for (zxdg_output_v1* output : xdgOutputs_) release(output);
    for (wl_output* output : outputs_) release(output);
    release(pointer_);
    release(keyboard_);
    release(seat_);
    release(outputManager_);
    release(activation_);
    release(fractional_);
    release(viewporter_);
    release(decorations_);
    release(shell_);
    release(shm_);
    release(compositor_);
    release(registry_);
    if (keyState_) xkb_state_unref(keyState_);
    if (keymap_) xkb_keymap_unref(keymap_);
    if (xkb_) xkb_context_unref(xkb_);
    wl_display_disconnect(display_);
}

Client& Client::Get() {
    if (!made) {
        made = new Client;
        posix::AddSource(*made);
        // The launcher's token is the first window's; not the programs this one starts.
        if (const char* token = std::getenv("XDG_ACTIVATION_TOKEN")) {
            made->TakeActivationToken(token);
            ::unsetenv("XDG_ACTIVATION_TOKEN");
        }
    }
    return *made;
}

libdecor* Client::Decorator() noexcept {
    // libdecor's frames are subsurfaces: without them its plugins fail, and some crash.
    if (!decoratorTried_ && subsurfaces_) {
        decoratorTried_ = true;
        // Its complaints are the frame's business: a window it cannot frame still shows.
        static libdecor_interface quiet = {
            .error = [](libdecor*, libdecor_error, const char*) {},
            .reserved0 = nullptr,
            .reserved1 = nullptr,
            .reserved2 = nullptr,
            .reserved3 = nullptr,
            .reserved4 = nullptr,
            .reserved5 = nullptr,
            .reserved6 = nullptr,
            .reserved7 = nullptr,
            .reserved8 = nullptr,
            .reserved9 = nullptr,
        };
        decorator_ = libdecor_new(display_, &quiet);
    }
    return decorator_;
}

double Client::OutputScale() const noexcept {
    double scale = 1;
    for (const OutputInfo& output : outputInfo_) scale = std::max(scale, output.Scale());
    return scale;
}

void Client::Post(std::function<void()> action) noexcept {
    try {
        posted_.push_back(std::move(action));
    } catch (...) {
        // No memory to note it: the event is lost, as one the compositor never sent.
    }
}

void Client::Listen(wl_surface* surface, InputTarget& target) { targets_[surface] = &target; }

void Client::StopListening(wl_surface* surface) noexcept {
    targets_.erase(surface);
    shapes_.erase(surface);
    if (pointerOver_ == surface) pointerOver_ = nullptr;
    if (keyboardOn_ == surface) keyboardOn_ = nullptr;
}

int Client::Fd() const { return wl_display_get_fd(display_); }
short Client::Events() const { return POLLIN; }

void Client::Dispatch() {
    if (wl_display_prepare_read(display_) == 0) {
        if (wl_display_read_events(display_) < 0) Lost();
    }
    if (wl_display_dispatch_pending(display_) < 0) Lost();
}

bool Client::Pending() {
    if (posted_.empty() && wl_display_dispatch_pending(display_) < 0) Lost();
    return !posted_.empty();
}

void Client::DispatchPending() {
    if (posted_.empty()) return;
    const std::function<void()> action = std::move(posted_.front());
    posted_.pop_front();
    action();
}

bool Client::Flush() {
    if (wl_display_dispatch_pending(display_) < 0) Lost();
    if (wl_display_flush(display_) < 0 && errno != EAGAIN) Lost();
    return !posted_.empty();
}

void Client::Lost() const {
    const char* name = std::getenv("WAYLAND_DISPLAY");
    const std::string line =
        base::ToUtf8(ui::App().Title()) + ": " +
        base::ToUtf8(ui::ErrorText(base::Failure::CompositorLost,
                                   {base::FromUtf8(name ? name : "wayland-0")})) +
        "\n";
    (void)!::write(STDERR_FILENO, line.data(), line.size());
    // The windows' destructors would talk to the compositor.
    ::_exit(1);
}

}  // namespace wayland
