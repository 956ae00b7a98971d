/* The tests' keyboard and pointer on a compositor without one of its own: where it offers the
 * virtual keyboard and pointer (wlroots), one of each; where it offers only its fake input device
 * (KWin), that device, for keys and buttons. Either is kept for as long as it runs. A device made
 * per key press (as wtype makes one) leaves the seat without a keyboard between presses, and a
 * client that gets the keyboard back only on the seat's next announcement can miss the next press
 * sent right after it.
 *
 *     wayland_input            (WAYLAND_DISPLAY names the compositor)
 *
 * It prints "ready" once the devices exist, then takes one command a line on stdin and answers
 * each with "ok", once the compositor has handled it, or with "error <why>":
 *
 *     move X Y WIDTH HEIGHT    the pointer to (X, Y) of a WIDTH x HEIGHT box over the layout
 *                              (virtual pointer only: KWin's device moves in its own pixels)
 *     button CODE 1|0          a button (evdev code, 272 the left one) pressed or released
 *     key NAME 1|0             the key giving the keysym NAME (an xkbcommon name: F12, Alt_L, a)
 *                              without a modifier, pressed or released; the modifier state
 *                              follows the keys, as a real keyboard's does
 *
 * Its keymap is the default one of xkbcommon (evdev rules, us layout); KWin's device sends key
 * codes into KWin's own keymap, which is that one unless the session sets another. It ends at the
 * end of its input, or with 1 when the compositor goes. */
#define _GNU_SOURCE
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include "kwin-fake-input-client.h"
#include "virtual-keyboard-unstable-v1-client.h"
#include "wlr-virtual-pointer-unstable-v1-client.h"

static struct wl_seat* seat;
static struct zwlr_virtual_pointer_manager_v1* pointer_manager;
static struct zwp_virtual_keyboard_manager_v1* keyboard_manager;
static struct org_kde_kwin_fake_input* fake_input;

static void global(void* data, struct wl_registry* registry, uint32_t name, const char* interface,
                   uint32_t version) {
    (void)data;
    if (strcmp(interface, wl_seat_interface.name) == 0 && !seat) {
        seat = wl_registry_bind(registry, name, &wl_seat_interface, 1);
    } else if (strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0) {
        pointer_manager =
            wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1);
    } else if (strcmp(interface, zwp_virtual_keyboard_manager_v1_interface.name) == 0) {
        keyboard_manager =
            wl_registry_bind(registry, name, &zwp_virtual_keyboard_manager_v1_interface, 1);
    } else if (strcmp(interface, org_kde_kwin_fake_input_interface.name) == 0 && version >= 4) {
        /* keyboard_key came with version 4 */
        fake_input = wl_registry_bind(registry, name, &org_kde_kwin_fake_input_interface, 4);
    }
}

static void global_remove(void* data, struct wl_registry* registry, uint32_t name) {
    (void)data;
    (void)registry;
    (void)name;
}

static const struct wl_registry_listener registry_listener = {global, global_remove};

static uint32_t now_ms(void) {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (uint32_t)((uint64_t)now.tv_sec * 1000u + (uint64_t)now.tv_nsec / 1000000u);
}

/* The keymap as the compositor takes it: text in a file it maps. */
static int send_keymap(struct zwp_virtual_keyboard_v1* keyboard, struct xkb_keymap* keymap) {
    char* text = xkb_keymap_get_as_string(keymap, XKB_KEYMAP_FORMAT_TEXT_V1);
    if (!text) return -1;
    const size_t size = strlen(text) + 1;
    const int fd = memfd_create("keymap", MFD_CLOEXEC);
    int result = -1;
    if (fd >= 0 && write(fd, text, size) == (ssize_t)size) {
        zwp_virtual_keyboard_v1_keymap(keyboard, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, fd,
                                       (uint32_t)size);
        result = 0;
    }
    if (fd >= 0) close(fd);
    free(text);
    return result;
}

/* The key that gives the keysym at its first level, or 0. */
static xkb_keycode_t key_of(struct xkb_keymap* keymap, xkb_keysym_t wanted) {
    for (xkb_keycode_t code = xkb_keymap_min_keycode(keymap);
         code <= xkb_keymap_max_keycode(keymap); ++code) {
        const xkb_keysym_t* syms = NULL;
        const int count = xkb_keymap_key_get_syms_by_level(keymap, code, 0, 0, &syms);
        for (int i = 0; i < count; ++i) {
            if (syms[i] == wanted) return code;
        }
    }
    return 0;
}

/* The devices the commands go to: the virtual pair, or KWin's fake device alone. */
struct devices {
    struct zwlr_virtual_pointer_v1* pointer;
    struct zwp_virtual_keyboard_v1* keyboard;
    struct org_kde_kwin_fake_input* fake;
    struct xkb_keymap* keymap;
    struct xkb_state* state;
};

static void send_key(const struct devices* devices, xkb_keycode_t key, unsigned down) {
    const uint32_t state = down ? WL_KEYBOARD_KEY_STATE_PRESSED : WL_KEYBOARD_KEY_STATE_RELEASED;
    xkb_state_update_key(devices->state, key, down ? XKB_KEY_DOWN : XKB_KEY_UP);
    if (devices->fake) { /* KWin works out the modifiers itself */
        org_kde_kwin_fake_input_keyboard_key(devices->fake, key - 8, state);
        return;
    }
    zwp_virtual_keyboard_v1_key(devices->keyboard, now_ms(), key - 8, state);
    struct xkb_state* mods = devices->state;
    zwp_virtual_keyboard_v1_modifiers(devices->keyboard,
                                      xkb_state_serialize_mods(mods, XKB_STATE_MODS_DEPRESSED),
                                      xkb_state_serialize_mods(mods, XKB_STATE_MODS_LATCHED),
                                      xkb_state_serialize_mods(mods, XKB_STATE_MODS_LOCKED),
                                      xkb_state_serialize_layout(mods, XKB_STATE_LAYOUT_EFFECTIVE));
}

/* One command; NULL when done, else the error. */
static const char* run(char* line, const struct devices* devices) {
    char name[128];
    unsigned x, y, width, height, code, down;
    if (sscanf(line, "move %u %u %u %u", &x, &y, &width, &height) == 4) {
        if (!devices->pointer) return "no pointer of the layout's box here";
        if (width == 0 || height == 0 || x > width || y > height) return "outside the box";
        zwlr_virtual_pointer_v1_motion_absolute(devices->pointer, now_ms(), x, y, width, height);
        zwlr_virtual_pointer_v1_frame(devices->pointer);
        return NULL;
    }
    if (sscanf(line, "button %u %u", &code, &down) == 2 && down <= 1) {
        const uint32_t state =
            down ? WL_POINTER_BUTTON_STATE_PRESSED : WL_POINTER_BUTTON_STATE_RELEASED;
        if (devices->fake) {
            org_kde_kwin_fake_input_button(devices->fake, code, state);
        } else {
            zwlr_virtual_pointer_v1_button(devices->pointer, now_ms(), code, state);
            zwlr_virtual_pointer_v1_frame(devices->pointer);
        }
        return NULL;
    }
    if (sscanf(line, "key %127s %u", name, &down) == 2 && down <= 1) {
        xkb_keysym_t sym = xkb_keysym_from_name(name, XKB_KEYSYM_NO_FLAGS);
        if (sym == XKB_KEY_NoSymbol) sym = xkb_keysym_from_name(name, XKB_KEYSYM_CASE_INSENSITIVE);
        if (sym == XKB_KEY_NoSymbol) return "no such keysym";
        const xkb_keycode_t key = key_of(devices->keymap, sym);
        if (!key) return "no key gives it without a modifier";
        send_key(devices, key, down);
        return NULL;
    }
    return "unknown command";
}

/* Makes the devices the compositor offers: NULL once made, else why not. */
static const char* make_devices(struct wl_display* display, struct devices* devices) {
    if (seat && pointer_manager && keyboard_manager) {
        devices->pointer =
            zwlr_virtual_pointer_manager_v1_create_virtual_pointer(pointer_manager, seat);
        devices->keyboard =
            zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(keyboard_manager, seat);
        if (send_keymap(devices->keyboard, devices->keymap) != 0) return "the keymap was not taken";
    } else if (fake_input) {
        /* KWin made the device at the bind; it takes no events until this */
        devices->fake = fake_input;
        org_kde_kwin_fake_input_authenticate(fake_input, "wayland_input", "the tests' keys");
    } else {
        return "the compositor offers no seat with virtual devices, nor a fake input device";
    }
    return wl_display_roundtrip(display) < 0 ? "the compositor refused the devices" : NULL;
}

int main(void) {
    struct wl_display* display = wl_display_connect(NULL);
    if (!display) {
        fprintf(stderr, "wayland_input: no compositor\n");
        return 1;
    }
    struct wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registry_listener, NULL);
    wl_display_roundtrip(display);
    struct devices devices = {0};
    struct xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    devices.keymap =
        context ? xkb_keymap_new_from_names(context, NULL, XKB_KEYMAP_COMPILE_NO_FLAGS) : NULL;
    devices.state = devices.keymap ? xkb_state_new(devices.keymap) : NULL;
    if (!devices.state) {
        fprintf(stderr, "wayland_input: no keymap\n");
        return 1;
    }
    const char* failure = make_devices(display, &devices);
    if (failure) {
        fprintf(stderr, "wayland_input: %s\n", failure);
        return 1;
    }
    printf("ready\n");
    fflush(stdout);

    char* line = NULL;
    size_t capacity = 0;
    while (getline(&line, &capacity, stdin) > 0) {
        const char* error = run(line, &devices);
        if (wl_display_roundtrip(display) < 0) {
            fprintf(stderr, "wayland_input: the compositor went\n");
            return 1;
        }
        if (error) {
            printf("error %s\n", error);
        } else {
            printf("ok\n");
        }
        fflush(stdout);
    }
    free(line);
    if (devices.keyboard) zwp_virtual_keyboard_v1_destroy(devices.keyboard);
    if (devices.pointer) zwlr_virtual_pointer_v1_destroy(devices.pointer);
    wl_display_roundtrip(display);
    xkb_state_unref(devices.state);
    xkb_keymap_unref(devices.keymap);
    xkb_context_unref(context);
    wl_display_disconnect(display);
    return 0;
}
