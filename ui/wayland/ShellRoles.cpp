/*
 * Gives a window's surface its role as a toplevel, either through xdg-shell directly or through
 * libdecor, which draws the frame itself. Both pass the shell's configure and close events on to
 * the Toplevel, and take its title, size limits and parent the other way. The size travels from
 * the configure event to Toplevel::Configured, and Committing lets the role answer with the size
 * of the picture. The listeners hold a plain pointer to the role, so it must stay at one address
 * while its objects live, hence no copying.
 */
#include "ui/wayland/ShellRoles.h"

#include <libdecor.h>

#include "base/Error.h"
#include "ui/wayland/ViewportSize.h"
#include "xdg-decoration-unstable-v1-client.h"
#include "xdg-shell-client.h"

namespace wayland {

namespace {

constexpr const char* kAppId = "snimar";

// The compositor's own toplevel, framed by the compositor where it offers to.
class ShellToplevel final : public Toplevel::Role {
public:
    ShellToplevel(Toplevel& window, wl_surface* surface, const std::string& title, int minWidth,
                  int minHeight)
        : window_(window) {
        Client& client = Client::Get();
        surface_ = xdg_wm_base_get_xdg_surface(client.shell(), surface);
        xdg_surface_add_listener(surface_, &kSurfaceListener, this);
        toplevel_ = xdg_surface_get_toplevel(surface_);
        xdg_toplevel_add_listener(toplevel_, &kToplevelListener, this);
        xdg_toplevel_set_title(toplevel_, title.c_str());
        xdg_toplevel_set_app_id(toplevel_, kAppId);
        // Everything set here goes before the commit that ends the constructor, so the first
        // configure can already take it into account.
        SetMinSize(minWidth, minHeight);
        if (client.decorations()) {
            decoration_ =
                zxdg_decoration_manager_v1_get_toplevel_decoration(client.decorations(), toplevel_);
            // This is a request: the compositor has the last word on the mode.
            zxdg_toplevel_decoration_v1_set_mode(decoration_,
                                                 ZXDG_TOPLEVEL_DECORATION_V1_MODE_SERVER_SIDE);
        }
        // The first commit carries no picture: the compositor answers with the first configure.
        wl_surface_commit(surface);
    }
    // The order is the protocol's: the decoration goes before its toplevel, and the toplevel
    // before the xdg_surface it was made from.
    ~ShellToplevel() override {
        if (decoration_) zxdg_toplevel_decoration_v1_destroy(decoration_);
        xdg_toplevel_destroy(toplevel_);
        xdg_surface_destroy(surface_);
    }
    ShellToplevel(const ShellToplevel&) = delete;
    ShellToplevel& operator=(const ShellToplevel&) = delete;

    void SetParent(const Role* parent) override {
        // A null parent, or one of the other role, gives null here and the window is left without
        // a parent.
        const auto* shown = dynamic_cast<const ShellToplevel*>(parent);
        xdg_toplevel_set_parent(toplevel_, shown ? shown->toplevel_ : nullptr);
    }
    void SetMinSize(int width, int height) override {
        xdg_toplevel_set_min_size(toplevel_, width, height);
    }
    void Minimize() override { xdg_toplevel_set_minimized(toplevel_); }
    // Nothing is left to answer at the commit, as the configure was acknowledged when it came.
    void Committing(int, int) override {}

private:
    static const xdg_surface_listener kSurfaceListener;
    static const xdg_toplevel_listener kToplevelListener;

    Toplevel& window_;
    xdg_surface* surface_ = nullptr;
    xdg_toplevel* toplevel_ = nullptr;
    zxdg_toplevel_decoration_v1* decoration_ = nullptr;
    // What the last toplevel configure said, held until the surface's configure completes the set.
    int width_ = 0, height_ = 0;
    bool active_ = false;
};

const xdg_surface_listener ShellToplevel::kSurfaceListener = {
    .configure =
        [](void* data, xdg_surface* surface, std::uint32_t serial) {
            auto& self = *static_cast<ShellToplevel*>(data);
            // Acknowledged before the window hears of it, because the acknowledgement must precede
            // the commit that answers this configure.
            xdg_surface_ack_configure(surface, serial);
            self.window_.Configured(self.width_, self.height_, self.active_);
        },
};

// The toplevel's configure only records: the xdg_surface configure that follows closes the group,
// and only then is the window told. A width or height of 0 leaves that side to the program.
const xdg_toplevel_listener ShellToplevel::kToplevelListener = {
    .configure =
        [](void* data, xdg_toplevel*, std::int32_t width, std::int32_t height, wl_array* states) {
            auto& self = *static_cast<ShellToplevel*>(data);
            self.width_ = width;
            self.height_ = height;
            self.active_ = false;
            const auto* state = static_cast<const std::uint32_t*>(states->data);
            // The array's size is in bytes, so 8 bytes are two states. The active flag is cleared
            // first, since each configure lists the states in full.
            for (std::size_t i = 0; i < states->size / sizeof *state; ++i) {
                if (state[i] == XDG_TOPLEVEL_STATE_ACTIVATED) self.active_ = true;
            }
        },
    .close = [](void* data,
                xdg_toplevel*) { static_cast<ShellToplevel*>(data)->window_.CloseAsked(); },
    .configure_bounds = [](void*, xdg_toplevel*, std::int32_t, std::int32_t) {},
    .wm_capabilities = [](void*, xdg_toplevel*, wl_array*) {},
};

// A toplevel libdecor makes and frames, where the compositor draws no frames (GNOME's).
class DecoratedToplevel final : public Toplevel::Role {
public:
    DecoratedToplevel(Toplevel& window, wl_surface* surface, const std::string& title, int minWidth,
                      int minHeight)
        : window_(window), surface_(surface) {
        // The frame keeps this pointer and hands it back to each callback as data.
        frame_ = libdecor_decorate(Client::Get().Decorator(), surface, &kFrameInterface, this);
        if (!frame_) throw base::Error(base::Failure::WindowNotCreated);
        libdecor_frame_set_title(frame_, title.c_str());
        libdecor_frame_set_app_id(frame_, kAppId);
        SetMinSize(minWidth, minHeight);
        // Mapping comes last, once the title, id and least size are set: it starts the exchange
        // that brings the first configure.
        libdecor_frame_map(frame_);
    }
    ~DecoratedToplevel() override { libdecor_frame_unref(frame_); }
    DecoratedToplevel(const DecoratedToplevel&) = delete;
    DecoratedToplevel& operator=(const DecoratedToplevel&) = delete;

    void SetParent(const Role* parent) override {
        // Both windows must be libdecor's for the frames to be linked. Otherwise any parent is
        // removed, provided the frame has its toplevel already.
        if (const auto* shown = dynamic_cast<const DecoratedToplevel*>(parent)) {
            libdecor_frame_set_parent(frame_, shown->frame_);
        } else if (xdg_toplevel* toplevel = libdecor_frame_get_xdg_toplevel(frame_)) {
            // libdecor 0.1 takes no frame for none: the toplevel itself is told.
            xdg_toplevel_set_parent(toplevel, nullptr);
        }
    }
    void SetMinSize(int width, int height) override {
        libdecor_frame_set_min_content_size(frame_, width, height);
    }
    void Minimize() override { libdecor_frame_set_minimized(frame_); }
    // Answers a configuration that is waiting, at most once: the pointer is cleared after the
    // commit, so a later picture with nothing pending passes through untouched.
    void Committing(int width, int height) override {
        if (!configuration_) return;
        // The frame is drawn for the size the picture has, in the state the shell asked for.
        libdecor_state* state = libdecor_state_new(width, height);
        libdecor_frame_commit(frame_, state, configuration_);
        libdecor_state_free(state);
        configuration_ = nullptr;
    }

private:
    static libdecor_frame_interface kFrameInterface;

    Toplevel& window_;
    wl_surface* surface_;
    libdecor_frame* frame_ = nullptr;
    libdecor_configuration* configuration_ = nullptr;  // until the picture that answers it
};

libdecor_frame_interface DecoratedToplevel::kFrameInterface = {
    .configure =
        [](libdecor_frame* frame, libdecor_configuration* configuration, void* data) {
            auto& self = *static_cast<DecoratedToplevel*>(data);
            int width = 0, height = 0;
            // The call fails when the shell leaves the size open. Both sides are then 0, the same
            // sign xdg-shell gives, so Configured meets one convention from both roles.
            if (!libdecor_configuration_get_content_size(configuration, frame, &width, &height)) {
                width = height = 0;
            }
            libdecor_window_state state = LIBDECOR_WINDOW_STATE_NONE;
            libdecor_configuration_get_window_state(configuration, &state);
            // Set before the window is told: should Configured itself lead to Committing, the
            // configuration is answered there and the call below does nothing.
            self.configuration_ = configuration;
            self.window_.Configured(width, height, (state & LIBDECOR_WINDOW_STATE_ACTIVE) != 0);
            // The configuration lives only during this call: answered now, with the size the
            // window will have.
            const double scale = self.window_.Scale();
            // The size is read back from the window after Configured, as it may differ from the
            // one asked for, and is passed in surface units rather than pixels.
            self.Committing(SideAtScale(self.window_.Width(), scale).units,
                            SideAtScale(self.window_.Height(), scale).units);
        },
    .close = [](libdecor_frame*,
                void* data) { static_cast<DecoratedToplevel*>(data)->window_.CloseAsked(); },
    .commit =
        [](libdecor_frame*, void* data) {
            // libdecor asks for this when its own changes wait on the content surface, whose state
            // takes effect only with a commit.
            wl_surface_commit(static_cast<DecoratedToplevel*>(data)->surface_);
        },
    .dismiss_popup = [](libdecor_frame*, const char*, void*) {},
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

}  // namespace

// Chooses the role. The compositor's own frames come first, and libdecor serves only where there
// is no decoration manager. With neither, the window is a plain xdg toplevel without a frame from
// either.
std::unique_ptr<Toplevel::Role> MakeRole(Toplevel& window, wl_surface* surface,
                                         const std::string& title, int minWidth, int minHeight) {
    if (!Client::Get().decorations() && Client::Get().Decorator()) {
        return std::make_unique<DecoratedToplevel>(window, surface, title, minWidth, minHeight);
    }
    return std::make_unique<ShellToplevel>(window, surface, title, minWidth, minHeight);
}

}  // namespace wayland
