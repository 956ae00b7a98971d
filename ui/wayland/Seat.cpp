// The seat as the program's windows hear it: the pointer, with the theme's cursors, and the
// keyboard, read through the compositor's keymap.
#include <sys/stat.h>
#include <unistd.h>
#include <wayland-cursor.h>
#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>

#include "base/Text.h"
#include "ui/wayland/Client.h"

namespace wayland {

namespace {

constexpr std::uint32_t kLeftButton = 0x110;  // BTN_LEFT
// No keymap is this large (the usual ones are some 60 KB): a larger one is not read.
constexpr std::size_t kMaxKeymap = 16 << 20;

}  // namespace

// The seat may announce its capabilities more than once, so each device is taken only when it is
// newly there and released only when it has gone. The empty handlers here and below must stay:
// libwayland aborts on an event whose handler is null.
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
                // A released pointer sends no leave, so the surface it was over is forgotten here.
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

// The handlers note the pointer's state at once but post the call into the window. The surface and
// position are captured by value, since later events may change the members before the posted work
// runs, and the target is looked up only then, as its window may have gone meanwhile.
const wl_pointer_listener Client::pointerListener = {
    .enter =
        [](void* data, wl_pointer*, std::uint32_t serial, wl_surface* surface, wl_fixed_t x,
           wl_fixed_t y) {
            auto& self = *static_cast<Client*>(data);
            // Stored before ShowCursor, which must hand the serial of the latest enter to
            // wl_pointer_set_cursor.
            self.enterSerial_ = serial;
            self.pointerOver_ = surface;
            self.pointerX_ = wl_fixed_to_double(x);
            self.pointerY_ = wl_fixed_to_double(y);
            // The protocol leaves the cursor undefined on entering a surface until the client sets
            // one, so it is set on every enter, even if the shape has not changed.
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
            // Motion carries no surface: it belongs to the one last entered. Positions arrive as
            // 24.8 fixed point in surface units, so a raw 2688 is 10.5.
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
            // A release leaves inputSerial_ at the last press, of a button or of a key.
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
            // The descriptor is this handler's own whatever the format, so it is closed after the
            // read and also when the keymap is not read at all.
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
            // Cleared only if the focus is still on the surface being left, so that a newer enter
            // is not undone.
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
            // Only presses count. As the repeat settings are ignored too, a held key is heard
            // once.
            if (state != WL_KEYBOARD_KEY_STATE_PRESSED) return;
            self.inputSerial_ = serial;
            self.OnKey(key);
        },
    .modifiers =
        [](void* data, wl_keyboard*, std::uint32_t, std::uint32_t depressed, std::uint32_t latched,
           std::uint32_t locked, std::uint32_t group) {
            auto& self = *static_cast<Client*>(data);
            // Modifiers that come before a usable keymap have no state to go into and are dropped.
            if (self.keyState_) {
                // The compositor sends one group for the layout. It goes in as the locked layout,
                // with the depressed and latched layouts left at 0.
                xkb_state_update_mask(self.keyState_, depressed, latched, locked, 0, 0, group);
            }
        },
    .repeat_info = [](void*, wl_keyboard*, std::int32_t, std::int32_t) {},
};

// Replaces the keymap and its state together, and only once both new ones exist: on any failure
// the earlier pair stays in use. Nothing may be thrown from here, since the caller is a callback
// run by libwayland's C code.
void Client::ReadKeymap(int fd, std::uint32_t size) {
    // The size is the compositor's word: no more than the file holds is read.
    struct stat file {};
    if (::fstat(fd, &file) < 0 || file.st_size <= 0) return;
    // The smaller of the two sizes counts: a stated 70000 with a file of 65536 bytes reads 65536.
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
        // Reading at an explicit offset leaves the descriptor's own position alone, which other
        // holders of the same open file may share. A short read goes round again for the rest, and
        // an interrupted one is retried.
        const ssize_t read = ::pread(fd, text.data() + got, length - got, static_cast<off_t>(got));
        if (read < 0 && errno == EINTR) continue;
        if (read <= 0) break;
        got += static_cast<std::size_t>(read);
    }
    // The text ends at its first zero byte, as the stated size includes the terminator, or at what
    // was read if there is none.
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

// Turns a key press into a symbol, the modifiers held and the text typed, then posts it to the
// window that has the keyboard at this moment. Without a keymap the press is dropped.
void Client::OnKey(std::uint32_t key) {
    if (!keyState_) return;
    // For example the A key, 30 to evdev, is 38 to XKB.
    const xkb_keycode_t code = key + 8;  // evdev's codes, as XKB numbers them
    KeyPress press;
    press.sym = xkb_state_key_get_one_sym(keyState_, code);
    // Compared with 0 rather than used as a truth value: the call returns -1 for a modifier the
    // keymap lacks. The order is Shift, Ctrl, Alt.
    press.shift = {
        xkb_state_mod_name_is_active(keyState_, XKB_MOD_NAME_SHIFT, XKB_STATE_MODS_EFFECTIVE) > 0,
        xkb_state_mod_name_is_active(keyState_, XKB_MOD_NAME_CTRL, XKB_STATE_MODS_EFFECTIVE) > 0,
        xkb_state_mod_name_is_active(keyState_, XKB_MOD_NAME_ALT, XKB_STATE_MODS_EFFECTIVE) > 0};
    char utf8[64] = {};
    xkb_state_key_get_utf8(keyState_, code, utf8, sizeof utf8);
    // Text that cannot be converted costs only the text: the press still goes out with its symbol
    // and modifiers.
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

// Draws the cursor for the surface under the pointer, by its entry in shapes_. It runs on each
// enter and when that surface's shape changes. Wherever the theme or the cursor cannot be had, it
// returns and leaves the cursor as it was.
void Client::ShowCursor() {
    // Over a frame libdecor draws, the frame's own cursor shows.
    if (!pointer_ || !pointerOver_ || !targets_.contains(pointerOver_)) return;
    // Buffer scales are whole numbers, so a fractional one is rounded up: at 1.25 the scale is 2,
    // the theme is loaded at 48 pixels for a size of 24, and the cursor still covers 24 units.
    const int scale = static_cast<int>(std::ceil(OutputScale()));
    // The theme is kept until the scale changes. One that failed to load is null and so is tried
    // again at the next call.
    if (!cursorTheme_ || cursorScale_ != scale) {
        if (cursorTheme_) wl_cursor_theme_destroy(cursorTheme_);
        const char* size = std::getenv("XCURSOR_SIZE");
        const int base = size && std::atoi(size) > 0 ? std::atoi(size) : 24;
        // A null theme name makes libwayland-cursor load its default theme.
        cursorTheme_ = wl_cursor_theme_load(std::getenv("XCURSOR_THEME"), base * scale, shm_);
        cursorScale_ = scale;
    }
    if (!cursorTheme_) return;
    const auto found = shapes_.find(pointerOver_);
    // A surface that never had a shape set gets the arrow.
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
    // Only the first image is shown, so an animated cursor stands still.
    wl_cursor_image* image = cursor->images[0];
    // The buffer belongs to the theme and must not be destroyed here.
    wl_buffer* buffer = wl_cursor_image_get_buffer(image);
    if (!buffer) return;
    if (!cursorSurface_) cursorSurface_ = wl_compositor_create_surface(compositor_);
    wl_surface_set_buffer_scale(cursorSurface_, scale);
    wl_surface_attach(cursorSurface_, buffer, 0, 0);
    wl_surface_damage(cursorSurface_, 0, 0, INT32_MAX, INT32_MAX);
    wl_surface_commit(cursorSurface_);
    // The hotspot is in the image's pixels but is wanted in surface units: 9 at scale 2 becomes 4.
    wl_pointer_set_cursor(pointer_, enterSerial_, cursorSurface_,
                          static_cast<std::int32_t>(image->hotspot_x) / scale,
                          static_cast<std::int32_t>(image->hotspot_y) / scale);
}

void Client::SetShape(wl_surface* surface, Shape shape) {
    // A surface not seen before gets a value-initialised entry here, so asking for that same shape
    // first returns without a redraw.
    Shape& shown = shapes_[surface];
    if (shown == shape) return;
    shown = shape;
    // For any other surface the shape is only remembered, and shows when the pointer enters it.
    if (surface == pointerOver_) ShowCursor();
}

}  // namespace wayland
