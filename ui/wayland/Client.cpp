#include "ui/wayland/Client.h"

#include <libdecor.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>
#include <wayland-cursor.h>
#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <span>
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

constexpr std::uint32_t kLeftButton = 0x110;  // BTN_LEFT
// No keymap is this large (the usual ones are some 60 KB): a larger one is not read.
constexpr std::size_t kMaxKeymap = 16 << 20;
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
    if (logicalWidth > 0 && shown > 0) {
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

const wl_seat_listener Client::seatListener = {
    .capabilities =
        [](void* data, wl_seat* seat, std::uint32_t capabilities) {
            auto& self = *static_cast<Client*>(data);
            const bool pointer = capabilities & WL_SEAT_CAPABILITY_POINTER;
            const bool keyboard = capabilities & WL_SEAT_CAPABILITY_KEYBOARD;
            if (pointer && !self.pointer_) {
                self.pointer_ = wl_seat_get_pointer(seat);
                wl_pointer_add_listener(self.pointer_, &pointerListener, &self);
            } else if (!pointer && self.pointer_) {
                wl_pointer_release(self.pointer_);
                self.pointer_ = nullptr;
                self.pointerOver_ = nullptr;
            }
            if (keyboard && !self.keyboard_) {
                self.keyboard_ = wl_seat_get_keyboard(seat);
                wl_keyboard_add_listener(self.keyboard_, &keyboardListener, &self);
            } else if (!keyboard && self.keyboard_) {
                wl_keyboard_release(self.keyboard_);
                self.keyboard_ = nullptr;
                self.keyboardOn_ = nullptr;
            }
        },
    .name = [](void*, wl_seat*, const char*) {},
};

const wl_pointer_listener Client::pointerListener = {
    .enter =
        [](void* data, wl_pointer*, std::uint32_t serial, wl_surface* surface, wl_fixed_t x,
           wl_fixed_t y) {
            auto& self = *static_cast<Client*>(data);
            self.enterSerial_ = serial;
            self.pointerOver_ = surface;
            self.pointerX_ = wl_fixed_to_double(x);
            self.pointerY_ = wl_fixed_to_double(y);
            self.ShowCursor();
            self.Post([&self, surface, px = self.pointerX_, py = self.pointerY_] {
                if (const auto found = self.targets_.find(surface); found != self.targets_.end()) {
                    found->second->PointerAt(px, py);
                }
            });
        },
    .leave = [](void* data, wl_pointer*, std::uint32_t,
                wl_surface*) { static_cast<Client*>(data)->pointerOver_ = nullptr; },
    .motion =
        [](void* data, wl_pointer*, std::uint32_t, wl_fixed_t x, wl_fixed_t y) {
            auto& self = *static_cast<Client*>(data);
            self.pointerX_ = wl_fixed_to_double(x);
            self.pointerY_ = wl_fixed_to_double(y);
            self.Post([&self, surface = self.pointerOver_, px = self.pointerX_,
                       py = self.pointerY_] {
                if (const auto found = self.targets_.find(surface); found != self.targets_.end()) {
                    found->second->PointerAt(px, py);
                }
            });
        },
    .button =
        [](void* data, wl_pointer*, std::uint32_t serial, std::uint32_t time, std::uint32_t button,
           std::uint32_t state) {
            auto& self = *static_cast<Client*>(data);
            const bool press = state == WL_POINTER_BUTTON_STATE_PRESSED;
            if (press) self.inputSerial_ = serial;
            self.Post([&self, surface = self.pointerOver_, px = self.pointerX_, py = self.pointerY_,
                       left = button == kLeftButton, press, time] {
                if (const auto found = self.targets_.find(surface); found != self.targets_.end()) {
                    found->second->PointerButton(left, press, px, py, time);
                }
            });
        },
    .axis = [](void*, wl_pointer*, std::uint32_t, std::uint32_t, wl_fixed_t) {},
    .frame = [](void*, wl_pointer*) {},
    .axis_source = [](void*, wl_pointer*, std::uint32_t) {},
    .axis_stop = [](void*, wl_pointer*, std::uint32_t, std::uint32_t) {},
    .axis_discrete = [](void*, wl_pointer*, std::uint32_t, std::int32_t) {},
    .axis_value120 = [](void*, wl_pointer*, std::uint32_t, std::int32_t) {},
};

const wl_keyboard_listener Client::keyboardListener = {
    .keymap =
        [](void* data, wl_keyboard*, std::uint32_t format, std::int32_t fd, std::uint32_t size) {
            auto& self = *static_cast<Client*>(data);
            if (format == WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1) self.ReadKeymap(fd, size);
            ::close(fd);
        },
    .enter =
        [](void* data, wl_keyboard*, std::uint32_t, wl_surface* surface, wl_array*) {
            auto& self = *static_cast<Client*>(data);
            self.keyboardOn_ = surface;
            self.Post([&self, surface] {
                if (const auto found = self.targets_.find(surface); found != self.targets_.end()) {
                    found->second->KeyboardFocus(true);
                }
            });
        },
    .leave =
        [](void* data, wl_keyboard*, std::uint32_t, wl_surface* surface) {
            auto& self = *static_cast<Client*>(data);
            if (self.keyboardOn_ == surface) self.keyboardOn_ = nullptr;
            self.Post([&self, surface] {
                if (const auto found = self.targets_.find(surface); found != self.targets_.end()) {
                    found->second->KeyboardFocus(false);
                }
            });
        },
    .key =
        [](void* data, wl_keyboard*, std::uint32_t serial, std::uint32_t, std::uint32_t key,
           std::uint32_t state) {
            auto& self = *static_cast<Client*>(data);
            if (state != WL_KEYBOARD_KEY_STATE_PRESSED) return;
            self.inputSerial_ = serial;
            self.OnKey(key);
        },
    .modifiers =
        [](void* data, wl_keyboard*, std::uint32_t, std::uint32_t depressed, std::uint32_t latched,
           std::uint32_t locked, std::uint32_t group) {
            auto& self = *static_cast<Client*>(data);
            if (self.keyState_) {
                xkb_state_update_mask(self.keyState_, depressed, latched, locked, 0, 0, group);
            }
        },
    .repeat_info = [](void*, wl_keyboard*, std::int32_t, std::int32_t) {},
};

void Client::ReadKeymap(int fd, std::uint32_t size) {
    // The size is the compositor's word: no more than the file holds is read.
    struct stat file {};
    if (::fstat(fd, &file) < 0 || file.st_size <= 0) return;
    const auto length = std::min<std::size_t>(size, static_cast<std::size_t>(file.st_size));
    if (length == 0 || length > kMaxKeymap) return;
    // Read, not mapped: a file the compositor shrinks meanwhile ends the text, not the program.
    std::string text;
    try {
        text.resize(length);
    } catch (...) {
        return;
    }
    std::size_t got = 0;
    while (got < length) {
        const ssize_t read =
            ::pread(fd, text.data() + got, length - got, static_cast<off_t>(got));
        if (read < 0 && errno == EINTR) continue;
        if (read <= 0) break;
        got += static_cast<std::size_t>(read);
    }
    xkb_keymap* keymap =
        xkb_keymap_new_from_buffer(xkb_, text.data(), strnlen(text.data(), got),
                                   XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS);
    if (!keymap) return;
    xkb_state* state = xkb_state_new(keymap);
    if (!state) {
        xkb_keymap_unref(keymap);
        return;
    }
    if (keyState_) xkb_state_unref(keyState_);
    if (keymap_) xkb_keymap_unref(keymap_);
    keymap_ = keymap;
    keyState_ = state;
}

void Client::OnKey(std::uint32_t key) {
    if (!keyState_) return;
    const xkb_keycode_t code = key + 8;  // evdev's codes, as XKB numbers them
    KeyPress press;
    press.sym = xkb_state_key_get_one_sym(keyState_, code);
    press.shift = {
        xkb_state_mod_name_is_active(keyState_, XKB_MOD_NAME_SHIFT, XKB_STATE_MODS_EFFECTIVE) > 0,
        xkb_state_mod_name_is_active(keyState_, XKB_MOD_NAME_CTRL, XKB_STATE_MODS_EFFECTIVE) > 0,
        xkb_state_mod_name_is_active(keyState_, XKB_MOD_NAME_ALT, XKB_STATE_MODS_EFFECTIVE) > 0};
    char utf8[64] = {};
    xkb_state_key_get_utf8(keyState_, code, utf8, sizeof utf8);
    try {
        press.text = base::FromUtf8(utf8);
    } catch (...) {
        press.text.clear();
    }
    // Control characters are keys, not text.
    std::erase_if(press.text, [](char16_t c) { return c < 0x20 || c == 0x7F; });
    Post([this, surface = keyboardOn_, press] {
        if (const auto found = targets_.find(surface); found != targets_.end()) {
            found->second->Key(press);
        }
    });
}

void Client::ShowCursor() {
    // Over a frame libdecor draws, the frame's own cursor shows.
    if (!pointer_ || !pointerOver_ || !targets_.contains(pointerOver_)) return;
    const int scale = static_cast<int>(std::ceil(OutputScale()));
    if (!cursorTheme_ || cursorScale_ != scale) {
        if (cursorTheme_) wl_cursor_theme_destroy(cursorTheme_);
        const char* size = std::getenv("XCURSOR_SIZE");
        const int base = size && std::atoi(size) > 0 ? std::atoi(size) : 24;
        cursorTheme_ = wl_cursor_theme_load(std::getenv("XCURSOR_THEME"), base * scale, shm_);
        cursorScale_ = scale;
    }
    if (!cursorTheme_) return;
    const auto found = shapes_.find(pointerOver_);
    const bool hand = found != shapes_.end() && found->second == Shape::Hand;
    // The themes' names for each shape, the X cursor font's first.
    static constexpr const char* kHand[] = {"hand2", "pointer", "hand1"};
    static constexpr const char* kArrow[] = {"left_ptr", "default"};
    wl_cursor* cursor = nullptr;
    for (const char* name :
         hand ? std::span<const char* const>(kHand) : std::span<const char* const>(kArrow)) {
        if ((cursor = wl_cursor_theme_get_cursor(cursorTheme_, name))) break;
    }
    if (!cursor || cursor->image_count == 0) return;
    wl_cursor_image* image = cursor->images[0];
    wl_buffer* buffer = wl_cursor_image_get_buffer(image);
    if (!buffer) return;
    if (!cursorSurface_) cursorSurface_ = wl_compositor_create_surface(compositor_);
    wl_surface_set_buffer_scale(cursorSurface_, scale);
    wl_surface_attach(cursorSurface_, buffer, 0, 0);
    wl_surface_damage(cursorSurface_, 0, 0, INT32_MAX, INT32_MAX);
    wl_surface_commit(cursorSurface_);
    wl_pointer_set_cursor(pointer_, enterSerial_, cursorSurface_,
                          static_cast<std::int32_t>(image->hotspot_x) / scale,
                          static_cast<std::int32_t>(image->hotspot_y) / scale);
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

bool Client::Reachable() noexcept {
    try {
        Get();
        return true;
    } catch (...) {
        return false;
    }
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

void Client::SetShape(wl_surface* surface, Shape shape) {
    Shape& shown = shapes_[surface];
    if (shown == shape) return;
    shown = shape;
    if (surface == pointerOver_) ShowCursor();
}

void Client::Roundtrip() {
    if (wl_display_roundtrip(display_) < 0) Lost();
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
