#pragma once
// The program as the compositor's own client: one connection, the globals its windows need, the
// seat's keyboard and pointer, and the connection as a source of the event loop.
//
// libwayland calls back from C: nothing may be thrown through it. The callbacks only note what
// happened; what the program makes of it runs later from the loop (Post), where a failure is
// reported as any handler's.
#include <wayland-client.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ui/Keys.h"
#include "ui/posix/EventLoop.h"

struct xdg_wm_base;
struct zxdg_decoration_manager_v1;
struct wp_viewporter;
struct zxdg_output_manager_v1;
struct zxdg_output_v1;
struct zxdg_output_v1_listener;
struct wp_fractional_scale_manager_v1;
struct xdg_activation_v1;
struct xkb_context;
struct xkb_keymap;
struct xkb_state;
struct wl_cursor_theme;
struct libdecor;

namespace wayland {

// A key pressed on the keyboard, read through the keymap.
struct KeyPress {
    std::uint32_t sym = 0;  // the keysym, X's values
    std::u16string text;    // what it types; empty for keys that type none
    ui::ShiftState shift;
};

// What a window of the program hears from the seat. Coordinates are the surface's own (logical)
// ones; the window turns them into its pixels.
class InputTarget {
public:
    virtual void PointerAt(double x, double y) = 0;
    virtual void PointerButton(bool left, bool press, double x, double y, std::uint32_t time) = 0;
    virtual void Key(const KeyPress& key) = 0;
    virtual void KeyboardFocus(bool focused) = 0;

protected:
    ~InputTarget() = default;
};

enum class Shape { Arrow, Hand };

struct OutputInfo {
    std::int32_t x = 0, y = 0;  // where the compositor places it
    std::int32_t modeWidth = 0, modeHeight = 0;
    std::int32_t scale = 1;  // the whole scale it asks of clients without a viewport
    std::int32_t transform = 0;
    std::int32_t logicalWidth = 0, logicalHeight = 0;  // its size in the layout (xdg-output)
    // How many of its own pixels one of the layout's is: 1.5 at scale 1.5, where the whole
    // scale says 2.
    double Scale() const noexcept;
};

class Client final : public posix::Source {
public:
    // Connects on first use. Throws NoDisplay where no compositor answers or one of the globals
    // the windows need is missing.
    static Client& Get();

    wl_display* display() const noexcept { return display_; }
    wl_compositor* compositor() const noexcept { return compositor_; }
    wl_shm* shm() const noexcept { return shm_; }
    xdg_wm_base* shell() const noexcept { return shell_; }
    zxdg_decoration_manager_v1* decorations() const noexcept { return decorations_; }
    wp_viewporter* viewporter() const noexcept { return viewporter_; }
    wp_fractional_scale_manager_v1* fractionalScale() const noexcept { return fractional_; }
    xdg_activation_v1* activation() const noexcept { return activation_; }
    wl_seat* seat() const noexcept { return seat_; }
    // libdecor, which frames the windows where the compositor frames none; made on first use,
    // none where it cannot be (no subsurfaces to make frames of).
    libdecor* Decorator() noexcept;
    // The serial of the user's latest press, which the compositor wants to see on requests made
    // for it (activation).
    std::uint32_t lastInputSerial() const noexcept { return inputSerial_; }

    // The outputs as the compositor describes them.
    const std::vector<OutputInfo>& outputs() const noexcept { return outputInfo_; }
    // The scale of the outputs a new window would be shown on: the highest of them, fractional
    // where the compositor lays them out so.
    double OutputScale() const noexcept;

    // The token that lets the next window shown take the focus (a launcher's, a panel's), once.
    void TakeActivationToken(std::string token) { activationToken_ = std::move(token); }
    std::string GiveActivationToken() noexcept { return std::exchange(activationToken_, {}); }

    // Runs the action from the loop, outside libwayland's callbacks.
    void Post(std::function<void()> action) noexcept;

    void Listen(wl_surface* surface, InputTarget& target);
    void StopListening(wl_surface* surface) noexcept;
    // The pointer's shape while over the surface.
    void SetShape(wl_surface* surface, Shape shape);

    int Fd() const override;
    short Events() const override;
    void Dispatch() override;
    bool Pending() override;
    void DispatchPending() override;
    bool Flush() override;

private:
    Client();
    ~Client() = default;
    void Bind(wl_registry* registry, std::uint32_t name, const char* interface,
              std::uint32_t version);
    // A connection of no use to the windows, given up with all it made.
    void Abandon() noexcept;
    void ReadKeymap(int fd, std::uint32_t size);
    void OnKey(std::uint32_t key);
    void ShowCursor();
    // The connection broke: nothing can be shown any more.
    [[noreturn]] void Lost() const;

    static const wl_registry_listener registryListener;
    static const wl_seat_listener seatListener;
    static const wl_pointer_listener pointerListener;
    static const wl_keyboard_listener keyboardListener;
    static const wl_output_listener outputListener;
    static const ::zxdg_output_v1_listener xdgOutputListener;

    wl_display* display_ = nullptr;
    wl_registry* registry_ = nullptr;
    wl_compositor* compositor_ = nullptr;
    wl_shm* shm_ = nullptr;
    xdg_wm_base* shell_ = nullptr;
    zxdg_decoration_manager_v1* decorations_ = nullptr;
    wp_viewporter* viewporter_ = nullptr;
    wp_fractional_scale_manager_v1* fractional_ = nullptr;
    xdg_activation_v1* activation_ = nullptr;
    wl_seat* seat_ = nullptr;
    wl_pointer* pointer_ = nullptr;
    wl_keyboard* keyboard_ = nullptr;
    zxdg_output_manager_v1* outputManager_ = nullptr;
    std::vector<wl_output*> outputs_;
    std::vector<zxdg_output_v1*> xdgOutputs_;
    std::vector<OutputInfo> outputInfo_;

    bool subsurfaces_ = false;  // whether the compositor offers wl_subcompositor
    libdecor* decorator_ = nullptr;
    bool decoratorTried_ = false;
    xkb_context* xkb_ = nullptr;
    xkb_keymap* keymap_ = nullptr;
    xkb_state* keyState_ = nullptr;

    wl_cursor_theme* cursorTheme_ = nullptr;
    int cursorScale_ = 0;
    wl_surface* cursorSurface_ = nullptr;
    std::uint32_t enterSerial_ = 0;
    std::uint32_t inputSerial_ = 0;

    std::map<wl_surface*, InputTarget*> targets_;
    std::map<wl_surface*, Shape> shapes_;
    wl_surface* pointerOver_ = nullptr;
    wl_surface* keyboardOn_ = nullptr;
    double pointerX_ = 0, pointerY_ = 0;

    std::deque<std::function<void()>> posted_;
    std::string activationToken_;
};

}  // namespace wayland
