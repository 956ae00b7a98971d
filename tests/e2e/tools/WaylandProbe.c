/* A window of the tests' own on a Wayland compositor, to check the harness without the program:
 * one xdg-shell toplevel of a fixed size (which sway floats) showing a known picture, which
 * says on stdout what reaches it.
 *
 *     wayland_probe TITLE WIDTH HEIGHT
 *
 * Its app_id is "wayland_probe"; it asks for the compositor's frame (xdg-decoration) where offered,
 * as the program does. Pixel (x, y) of its picture, in the output's own pixels at the
 * output's whole scale, has red x % 256, green y % 256 and blue (x / 256 + 4 * (y / 256)) * 16.
 * It prints, a line each:
 *
 *     mapped                  its toplevel got its first configure and a picture
 *     hidden                  it unmapped itself (the key "h", below)
 *     scale N                 drawn at the scale N of the output it is on (first at 1)
 *     repeat RATE DELAY       the keyboard's repeat (RATE 0: none)
 *     focus / unfocus         the keyboard came or went
 *     key press|release SYM MODS    SYM an xkbcommon name, MODS "shift+ctrl+alt+super" of those
 *                             held as the key came, or "-"
 *     button press|release CODE X Y TIME    an evdev button at surface coordinates (logical
 *                             pixels), TIME the compositor's stamp in ms
 *     close                   the compositor asked it to close: it then ends with 0
 *
 * The key "h" hides it (its surface unmapped) for half a second, as the program steps aside for
 * a shot; it then comes back as a new toplevel of the same surface, title and size.
 */
#define _GNU_SOURCE
#include <poll.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include "xdg-decoration-unstable-v1-client.h"
#include "xdg-shell-client.h"

/* Outputs past the eighth are not bound by global(). The array stays in place because the output
   listeners and on_output hold pointers to its entries, which a reallocated one would leave
   dangling. */
enum { MAX_OUTPUTS = 8 };

struct output {
    /* The proxy that surface_enter compares with the one the event names, to find this entry
       again. */
    struct wl_output* output;
    /* Written by output_scale and acted on only at output_done. global() sets it to 1, which holds
       for an output that never sends a scale. */
    int scale;
};

static struct wl_compositor* compositor;
static struct wl_shm* shm;
static struct xdg_wm_base* wm_base;
static struct zxdg_decoration_manager_v1* decorations;
static struct wl_seat* seat;
static struct output outputs[MAX_OUTPUTS];
static int output_count;

static struct wl_surface* surface;
/* The newest picture's buffer. Older ones may still be in the compositor's hands and are destroyed
   by their own release event, not through this pointer. */
static struct wl_buffer* buffer;
/* drawn_scale starts at 0, a value unlike the starting scale of 1, so the first draw() says "scale
   1" even though nothing changed. */
static int width, height, scale = 1, drawn_scale;
/* configured guards draw(): xdg-shell forbids a buffer on the surface before the first configure
   is acknowledged. make_toplevel clears it for a new toplevel. closing ends the loop in main. */
static int configured, closing;
static struct xdg_surface* xdg_surface;
static struct xdg_toplevel* toplevel;
static struct zxdg_toplevel_decoration_v1* decoration;
static const char* title;
/* While hidden: when to come back (CLOCK_MONOTONIC, ms), else 0. */
static long long back_at;

static struct wl_pointer* pointer;
static double pointer_x, pointer_y;
static struct wl_keyboard* keyboard;
static struct xkb_context* xkb;
static struct xkb_keymap* keymap;
static struct xkb_state* xkb_state;

/* One line of output, its newline added here. It is flushed at once, since stdout into a pipe is
   block-buffered and a test waiting for the line would otherwise not see it in time. */
__attribute__((format(printf, 1, 2))) static void say(const char* format, ...) {
    va_list args;
    va_start(args, format);
    vprintf(format, args);
    va_end(args);
    putchar('\n');
    fflush(stdout);
}

/* -- the picture ---------------------------------------------------------------------------- */

static void buffer_release(void* data, struct wl_buffer* released) {
    (void)data;
    /* The compositor may read the memory until it says release, so the buffer is destroyed here
       and not when a newer picture replaces it. */
    wl_buffer_destroy(released);
    /* By the time an old buffer is released the pointer may already name a newer one, which has to
       stay. */
    if (released == buffer) buffer = NULL;
}

static const struct wl_buffer_listener buffer_listener = {buffer_release};

/* A new buffer at the current scale, attached and committed. */
static void draw(void) {
    /* Buffer pixels, not surface units: a 300x200 window at scale 2 gives w 600, h 400, a stride
       of 2400 bytes and a size of 960000. */
    const int w = width * scale, h = height * scale, stride = w * 4;
    const size_t size = (size_t)stride * (size_t)h;
    /* An anonymous file is memory whose descriptor can be passed to the compositor, which maps the
       same pages. ftruncate gives it its length, as a new one is empty. */
    const int fd = memfd_create("wayland_probe", MFD_CLOEXEC);
    if (fd < 0 || ftruncate(fd, (off_t)size) != 0) {
        perror("wayland_probe: memfd");
        exit(1);
    }
    unsigned char* data = mmap(NULL, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (data == MAP_FAILED) {
        perror("wayland_probe: mmap");
        exit(1);
    }
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            /* The offset is computed in size_t, so that a large picture does not overflow an int. */
            unsigned char* p = data + (size_t)y * (size_t)stride + (size_t)x * 4;
            /* The number of the 256-pixel block, four blocks to a row. Pixel (300, 520) lies in
               block 1 + 4 * 2 = 9, so blue is 144, green 8 and red 44. The colours name a pixel
               uniquely within 1024x1024, where blue ends at 15 * 16 = 240; at x = 1024 the block
               number 4 is that of (0, 256) again. */
            p[0] = (unsigned char)((x / 256 + 4 * (y / 256)) * 16); /* blue */
            p[1] = (unsigned char)(y % 256);                        /* green */
            p[2] = (unsigned char)(x % 256);                        /* red */
            /* The unused byte of XRGB8888. The format is a little-endian 32-bit word, hence the
               order blue, green, red, unused in memory. */
            p[3] = 0xFF;
        }
    }
    /* The pixels live in the file, not in this mapping, so it can go before the compositor has
       read them. */
    munmap(data, size);
    struct wl_shm_pool* pool = wl_shm_create_pool(shm, fd, (int32_t)size);
    struct wl_buffer* fresh =
        wl_shm_pool_create_buffer(pool, 0, w, h, stride, WL_SHM_FORMAT_XRGB8888);
    /* The buffer keeps the pool's memory alive on the compositor's side, and libwayland duplicated
       the descriptor when it queued the request, so neither the pool nor fd is needed any longer. */
    wl_shm_pool_destroy(pool);
    close(fd);
    wl_buffer_add_listener(fresh, &buffer_listener, NULL);
    buffer = fresh;
    /* Scale, buffer and damage are pending state that the commit applies as one, so the compositor
       does not see a new buffer with the old scale. w and h are multiples of the scale, as the
       protocol demands of a buffer's size. */
    wl_surface_set_buffer_scale(surface, scale);
    wl_surface_attach(surface, fresh, 0, 0);
    /* wl_surface_damage counts in surface coordinates, hence width and height and not w and h. */
    wl_surface_damage(surface, 0, 0, width, height);
    wl_surface_commit(surface);
    /* Said only on a change: a picture drawn again at the same scale, as after hiding, adds no
       line. */
    if (drawn_scale != scale) say("scale %d", scale);
    drawn_scale = scale;
}

/* -- outputs: the scale of the one it is on -------------------------------------------------- */

static void output_geometry(void* data, struct wl_output* output, int32_t x, int32_t y,
                            int32_t physical_width, int32_t physical_height, int32_t subpixel,
                            const char* make, const char* model, int32_t transform) {
    (void)data, (void)output, (void)x, (void)y, (void)physical_width, (void)physical_height;
    (void)subpixel, (void)make, (void)model, (void)transform;
}

static void output_mode(void* data, struct wl_output* output, uint32_t flags, int32_t w, int32_t h,
                        int32_t refresh) {
    (void)data, (void)output, (void)flags, (void)w, (void)h, (void)refresh;
}

/* The output entered last, NULL until the first enter event. A leave does not clear it. */
static struct output* on_output;

/* The scale of the output it is on, now or once it changes: drawn anew when it differs. */
static void follow_scale(void) {
    if (on_output && on_output->scale != scale) {
        /* Kept even when nothing can be drawn yet: the first configure then draws at this scale. */
        scale = on_output->scale;
        if (configured) draw();
    }
}

static void output_done(void* data, struct wl_output* output) {
    (void)output;
    /* An output's properties arrive as separate events closed by done, so the scale is followed
       only here. data is the entry given to the listener in global(), and an output the window is
       not on is left alone. */
    if (data == on_output) follow_scale();
}

static void output_scale(void* data, struct wl_output* output, int32_t factor) {
    (void)output;
    struct output* known = data;
    /* Only stored. Redrawing here would act before the output's other new properties have come. */
    known->scale = factor;
}

static const struct wl_output_listener output_listener = {
    .geometry = output_geometry, .mode = output_mode, .done = output_done, .scale = output_scale};

static void surface_enter(void* data, struct wl_surface* entered, struct wl_output* output) {
    (void)data, (void)entered;
    /* The event names a proxy, so its entry is looked up. An output that was not bound matches
       none, and on_output stays as it was. */
    for (int i = 0; i < output_count; ++i) {
        if (outputs[i].output == output) on_output = &outputs[i];
    }
    follow_scale();
}

/* Nothing to do: a window between two outputs follows the one it entered last, and leaving the
   other does not change its scale. */
static void surface_leave(void* data, struct wl_surface* left, struct wl_output* output) {
    (void)data, (void)left, (void)output;
}

static const struct wl_surface_listener surface_listener = {surface_enter, surface_leave};

/* Declared ahead for keyboard_key, as its body needs the toplevel code further down. */
static void hide(void);

/* -- the keyboard --------------------------------------------------------------------------- */

static void keyboard_keymap(void* data, struct wl_keyboard* board, uint32_t format, int32_t fd,
                            uint32_t size) {
    (void)data, (void)board;
    /* The descriptor belongs to the receiver of the event, so it is closed on this path too, or
       each such keymap would leak one. */
    if (format != WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1) {
        close(fd);
        return;
    }
    /* A private mapping, which newer versions of the seat require since the file may be shared
       read-only. It outlives the descriptor closed next. */
    char* text = mmap(NULL, size, PROT_READ, MAP_PRIVATE, fd, 0);
    close(fd);
    if (text == MAP_FAILED) return;
    /* The size counts the terminating null, which the parser must not get as text. strnlen finds
       the end of the text and does not look past the mapping when there is no null. */
    struct xkb_keymap* fresh = xkb_keymap_new_from_buffer(
        xkb, text, strnlen(text, size), XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS);
    munmap(text, size);
    /* A keymap that does not compile leaves the former keymap and state in use. */
    if (!fresh) return;
    /* Both are NULL the first time, which xkbcommon's unref functions accept. The new state starts
       with no modifiers held, until the next modifiers event fills it. */
    xkb_state_unref(xkb_state);
    xkb_keymap_unref(keymap);
    keymap = fresh;
    xkb_state = xkb_state_new(keymap);
}

static void keyboard_enter(void* data, struct wl_keyboard* board, uint32_t serial,
                           struct wl_surface* entered, struct wl_array* keys) {
    (void)data, (void)board, (void)serial, (void)entered, (void)keys;
    say("focus");
}

static void keyboard_leave(void* data, struct wl_keyboard* board, uint32_t serial,
                           struct wl_surface* left) {
    (void)data, (void)board, (void)serial, (void)left;
    say("unfocus");
}

static void keyboard_key(void* data, struct wl_keyboard* board, uint32_t serial, uint32_t time,
                         uint32_t key, uint32_t state) {
    (void)data, (void)board, (void)serial, (void)time;
    /* Without a keymap there is no way to name the key, so it is dropped without a line. */
    if (!xkb_state) return;
    char name[64] = "?", mods[32] = "";
    /* Wayland sends evdev codes and xkb keycodes lie 8 above them: the key H is evdev 35 and
       keycode 43. The symbol takes the modifiers into account, so with Shift it is named "H" and
       not "h". */
    xkb_keysym_get_name(xkb_state_key_get_one_sym(xkb_state, key + 8), name, sizeof name);
    /* The order of this table is the order of the names in the line printed, whichever was pressed
       first. */
    static const char* const held[][2] = {{XKB_MOD_NAME_SHIFT, "shift"},
                                          {XKB_MOD_NAME_CTRL, "ctrl"},
                                          {XKB_MOD_NAME_ALT, "alt"},
                                          {XKB_MOD_NAME_LOGO, "super"}};
    for (size_t i = 0; i < sizeof held / sizeof held[0]; ++i) {
        /* The call returns 1 for active, 0 for inactive and -1 for a modifier the keymap does not
           have, so a plain truth test would report the missing one as held. */
        if (xkb_state_mod_name_is_active(xkb_state, held[i][0], XKB_STATE_MODS_EFFECTIVE) > 0) {
            /* All four joined, "shift+ctrl+alt+super", take 20 characters and a null, which fits
               the 32 bytes of mods. A longer list needs a larger buffer. */
            if (mods[0]) strcat(mods, "+");
            strcat(mods, held[i][1]);
        }
    }
    say("key %s %s %s", state == WL_KEYBOARD_KEY_STATE_PRESSED ? "press" : "release", name,
        mods[0] ? mods : "-");
    /* The line is printed before hiding, so "key press h" precedes "hidden". While back_at is set
       the toplevel is already destroyed, and a second hide() would destroy it again. Shift+h is
       "H" and does not hide. */
    if (state == WL_KEYBOARD_KEY_STATE_PRESSED && strcmp(name, "h") == 0 && !back_at) hide();
}

static void keyboard_modifiers(void* data, struct wl_keyboard* board, uint32_t serial,
                               uint32_t depressed, uint32_t latched, uint32_t locked,
                               uint32_t group) {
    (void)data, (void)board, (void)serial;
    /* The compositor's masks replace the state whole; keys are not fed to xkbcommon one by one.
       The group goes in as the locked layout, with the depressed and latched layouts at 0. */
    if (xkb_state) xkb_state_update_mask(xkb_state, depressed, latched, locked, 0, 0, group);
}

static void keyboard_repeat(void* data, struct wl_keyboard* board, int32_t rate, int32_t delay) {
    (void)data, (void)board;
    /* The rate is in keys per second and the delay in milliseconds. The probe only reports them
       and repeats nothing itself. */
    say("repeat %d %d", rate, delay);
}

static const struct wl_keyboard_listener keyboard_listener = {keyboard_keymap,    keyboard_enter,
                                                              keyboard_leave,     keyboard_key,
                                                              keyboard_modifiers, keyboard_repeat};

/* -- the pointer ---------------------------------------------------------------------------- */

static void pointer_enter(void* data, struct wl_pointer* from, uint32_t serial,
                          struct wl_surface* entered, wl_fixed_t x, wl_fixed_t y) {
    (void)data, (void)from, (void)serial, (void)entered;
    /* Button events carry no position, so the last one is kept for pointer_button. It arrives as
       24.8 fixed point: a raw 2688 is 10.5. */
    pointer_x = wl_fixed_to_double(x);
    pointer_y = wl_fixed_to_double(y);
}

static void pointer_leave(void* data, struct wl_pointer* from, uint32_t serial,
                          struct wl_surface* left) {
    (void)data, (void)from, (void)serial, (void)left;
}

static void pointer_motion(void* data, struct wl_pointer* from, uint32_t time, wl_fixed_t x,
                           wl_fixed_t y) {
    (void)data, (void)from, (void)time;
    /* Kept but not printed: movement alone says nothing on stdout. */
    pointer_x = wl_fixed_to_double(x);
    pointer_y = wl_fixed_to_double(y);
}

static void pointer_button(void* data, struct wl_pointer* from, uint32_t serial, uint32_t time,
                           uint32_t button, uint32_t state) {
    (void)data, (void)from, (void)serial;
    /* The position is that of the latest enter or motion event. The left button comes as evdev
       code 272. */
    say("button %s %u %.2f %.2f %u", state == WL_POINTER_BUTTON_STATE_PRESSED ? "press" : "release",
        button, pointer_x, pointer_y, time);
}

static void pointer_axis(void* data, struct wl_pointer* from, uint32_t time, uint32_t axis,
                         wl_fixed_t value) {
    (void)data, (void)from, (void)time, (void)axis, (void)value;
}

/* Version 4 (the seat's): no frames yet. */
static const struct wl_pointer_listener pointer_listener = {.enter = pointer_enter,
                                                            .leave = pointer_leave,
                                                            .motion = pointer_motion,
                                                            .button = pointer_button,
                                                            .axis = pointer_axis};

static void seat_capabilities(void* data, struct wl_seat* from, uint32_t capabilities) {
    (void)data;
    /* The event carries the full set of capabilities each time, so it is compared with the devices
       already held: a repeated event must not create a second pointer or keyboard. */
    const int has_pointer = (capabilities & WL_SEAT_CAPABILITY_POINTER) != 0;
    const int has_keyboard = (capabilities & WL_SEAT_CAPABILITY_KEYBOARD) != 0;
    if (has_pointer && !pointer) {
        pointer = wl_seat_get_pointer(from);
        wl_pointer_add_listener(pointer, &pointer_listener, NULL);
    } else if (!has_pointer && pointer) {
        wl_pointer_release(pointer);
        /* Cleared so that a pointer which comes back later is fetched anew. */
        pointer = NULL;
    }
    if (has_keyboard && !keyboard) {
        keyboard = wl_seat_get_keyboard(from);
        wl_keyboard_add_listener(keyboard, &keyboard_listener, NULL);
    } else if (!has_keyboard && keyboard) {
        wl_keyboard_release(keyboard);
        keyboard = NULL;
    }
}

static void seat_name(void* data, struct wl_seat* from, const char* name) {
    (void)data, (void)from, (void)name;
}

static const struct wl_seat_listener seat_listener = {seat_capabilities, seat_name};

/* -- the window ----------------------------------------------------------------------------- */

static void wm_base_ping(void* data, struct xdg_wm_base* base, uint32_t serial) {
    (void)data;
    /* The answer has to carry the ping's serial. A compositor may treat a client that does not
       answer as hung. */
    xdg_wm_base_pong(base, serial);
}

static const struct xdg_wm_base_listener wm_base_listener = {wm_base_ping};

static void xdg_surface_configure(void* data, struct xdg_surface* configured_surface,
                                  uint32_t serial) {
    (void)data;
    /* The acknowledgement must come before the commit that follows from it, be it the one in
       draw() or the bare one below. */
    xdg_surface_ack_configure(configured_surface, serial);
    if (!configured) {
        configured = 1;
        draw();
        /* Said after draw(), so that the first time "scale 1" comes before "mapped". It is said
           again when the window returns from hiding. */
        say("mapped");
    } else {
        /* Nothing is redrawn, as the size is fixed, but an acknowledged configure takes effect
           only with a commit. */
        wl_surface_commit(surface);
    }
}

static const struct xdg_surface_listener xdg_surface_listener = {xdg_surface_configure};

/* The size asked for is ignored: the window keeps its own. */
static void toplevel_configure(void* data, struct xdg_toplevel* configured_toplevel, int32_t w,
                               int32_t h, struct wl_array* states) {
    (void)data, (void)configured_toplevel, (void)w, (void)h, (void)states;
}

static void toplevel_close(void* data, struct xdg_toplevel* closed) {
    (void)data, (void)closed;
    say("close");
    /* Only a flag: this runs inside the dispatch of the toplevel's own event, so main takes the
       window down once the loop has ended. */
    closing = 1;
}

/* Version 1: no bounds, no capabilities. */
static const struct xdg_toplevel_listener toplevel_listener = {.configure = toplevel_configure,
                                                               .close = toplevel_close};

/* Whichever mode the compositor picks is accepted, as the probe draws no frame of its own in
   either case. */
static void decoration_configure(void* data, struct zxdg_toplevel_decoration_v1* configured_one,
                                 uint32_t mode) {
    (void)data, (void)configured_one, (void)mode;
}

static const struct zxdg_toplevel_decoration_v1_listener decoration_listener = {
    decoration_configure};

/* A toplevel for the surface, committed without a buffer: the first configure maps it. */
static void make_toplevel(void) {
    /* The next configure is again a first one, to be answered with a picture. The surface must
       have no buffer here, which holds at the start and after hide(). */
    configured = 0;
    xdg_surface = xdg_wm_base_get_xdg_surface(wm_base, surface);
    xdg_surface_add_listener(xdg_surface, &xdg_surface_listener, NULL);
    toplevel = xdg_surface_get_toplevel(xdg_surface);
    xdg_toplevel_add_listener(toplevel, &toplevel_listener, NULL);
    xdg_toplevel_set_title(toplevel, title);
    xdg_toplevel_set_app_id(toplevel, "wayland_probe");
    /* Equal minimum and maximum tell the compositor that the window cannot be resized. */
    xdg_toplevel_set_min_size(toplevel, width, height);
    xdg_toplevel_set_max_size(toplevel, width, height);
    /* The decoration is asked for before the first commit, since the protocol refuses it for a
       toplevel that already has a buffer. Without the global the window simply has no say in its
       frame. */
    if (decorations) {
        decoration = zxdg_decoration_manager_v1_get_toplevel_decoration(decorations, toplevel);
        zxdg_toplevel_decoration_v1_add_listener(decoration, &decoration_listener, NULL);
        zxdg_toplevel_decoration_v1_set_mode(decoration,
                                             ZXDG_TOPLEVEL_DECORATION_V1_MODE_SERVER_SIDE);
    }
    /* This commit makes the compositor send the first configure. Without it no configure comes and
       the window stays unmapped. */
    wl_surface_commit(surface);
}

static void drop_toplevel(void) {
    /* Taken down in reverse order of making: the decoration must go before its toplevel and the
       toplevel before its xdg_surface, or the compositor raises a protocol error. */
    if (decoration) zxdg_toplevel_decoration_v1_destroy(decoration);
    decoration = NULL;
    xdg_toplevel_destroy(toplevel);
    xdg_surface_destroy(xdg_surface);
}

/* A monotonic clock, so that setting the system's time neither shortens nor prolongs the hiding. */
static long long now_ms(void) {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (long long)now.tv_sec * 1000 + now.tv_nsec / 1000000;
}

static void hide(void) {
    /* Committing a NULL buffer unmaps the surface. The wl_surface itself stays, free of any
       buffer, for make_toplevel to give it a new toplevel. */
    wl_surface_attach(surface, NULL, 0, 0);
    wl_surface_commit(surface);
    drop_toplevel();
    /* Non-zero also marks the window as hidden, for keyboard_key and for the loop in main, which
       calls make_toplevel once this moment has passed. */
    back_at = now_ms() + 500;
    say("hidden");
}

static void global(void* data, struct wl_registry* registry, uint32_t name, const char* interface,
                   uint32_t version) {
    (void)data;
    if (strcmp(interface, wl_compositor_interface.name) == 0) {
        /* Version 3 is the one that brings wl_surface_set_buffer_scale, which draw() needs. */
        compositor = wl_registry_bind(registry, name, &wl_compositor_interface, 3);
    } else if (strcmp(interface, wl_shm_interface.name) == 0) {
        shm = wl_registry_bind(registry, name, &wl_shm_interface, 1);
    } else if (strcmp(interface, xdg_wm_base_interface.name) == 0) {
        wm_base = wl_registry_bind(registry, name, &xdg_wm_base_interface, 1);
        xdg_wm_base_add_listener(wm_base, &wm_base_listener, NULL);
    } else if (strcmp(interface, zxdg_decoration_manager_v1_interface.name) == 0) {
        decorations = wl_registry_bind(registry, name, &zxdg_decoration_manager_v1_interface, 1);
    } else if (strcmp(interface, wl_seat_interface.name) == 0 && !seat) {
        /* 4: the keyboard's repeat and the devices' release, but no pointer frames. */
        seat = wl_registry_bind(registry, name, &wl_seat_interface, version < 4 ? version : 4);
        wl_seat_add_listener(seat, &seat_listener, NULL);
    } else if (strcmp(interface, wl_output_interface.name) == 0 && output_count < MAX_OUTPUTS &&
               version >= 2) {
        struct output* added = &outputs[output_count++];
        added->scale = 1;
        added->output = wl_registry_bind(registry, name, &wl_output_interface, 2);
        /* The entry itself is the listener's data, which is how output_scale and output_done know
           their output. */
        wl_output_add_listener(added->output, &output_listener, added);
    }
}

static void global_remove(void* data, struct wl_registry* registry, uint32_t name) {
    (void)data, (void)registry, (void)name;
}

static const struct wl_registry_listener registry_listener = {global, global_remove};

int main(int argc, char** argv) {
    /* The sizes are assigned within the test. atoi gives 0 for text that is no number, so "abc" is
       refused just like 0 or a negative size. */
    if (argc != 4 || (width = atoi(argv[2])) <= 0 || (height = atoi(argv[3])) <= 0) {
        fprintf(stderr, "usage: wayland_probe TITLE WIDTH HEIGHT\n");
        return 2;
    }
    struct wl_display* display = wl_display_connect(NULL);
    if (!display) {
        fprintf(stderr, "wayland_probe: no compositor\n");
        return 1;
    }
    xkb = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    struct wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registry_listener, NULL);
    /* Waits until the globals have been announced and global() has bound them; the check below
       would otherwise find nothing. The decoration manager is not in that check, as the probe runs
       without it. */
    wl_display_roundtrip(display);
    if (!compositor || !shm || !wm_base || !seat || !xkb) {
        fprintf(stderr, "wayland_probe: the compositor lacks what it needs\n");
        return 1;
    }
    /* The objects bound in the first round trip send their state only now. The seat's capabilities
       come here too, and with them the pointer and the keyboard are fetched. */
    wl_display_roundtrip(display); /* the outputs' scales */

    /* Set before make_toplevel, which passes it on, and kept for the toplevel made after hiding. */
    title = argv[1];
    surface = wl_compositor_create_surface(compositor);
    wl_surface_add_listener(surface, &surface_listener, NULL);
    make_toplevel();

    struct pollfd connection = {.fd = wl_display_get_fd(display), .events = POLLIN};
    while (!closing) {
        while (wl_display_prepare_read(display) != 0) wl_display_dispatch_pending(display);
        /* Sends what the handlers and make_toplevel queued. Sleeping in poll before this could
           wait for an answer to a request that never left. */
        if (wl_display_flush(display) < 0) break;
        /* Milliseconds until the window is due back, or -1 to sleep until an event comes. */
        const long long wait = back_at ? back_at - now_ms() : -1;
        /* poll takes a negative timeout for "forever", so a moment already past has to become 0:
           with back_at 10500, a clock at 10200 waits 300 ms, while one at 10503 gives -3 and must
           not wait. */
        const int ready = poll(&connection, 1, wait < 0 && back_at ? 0 : (int)wait);
        if (ready > 0) {
            if (wl_display_read_events(display) < 0) break;
        } else {
            /* A prepared read must be either carried out or cancelled, also when poll timed out or
               was interrupted. */
            wl_display_cancel_read(display);
        }
        /* The listeners run here, so closing and back_at may change before the tests that follow. */
        if (wl_display_dispatch_pending(display) < 0) break;
        if (back_at && now_ms() >= back_at) {
            /* Cleared first, which lets the key "h" hide the new toplevel again and stops the loop
               from making another. */
            back_at = 0;
            make_toplevel();
        }
    }
    /* The loop was left by a break, on a failed connection, and not by a close event. */
    if (!closing) {
        fprintf(stderr, "wayland_probe: the compositor went\n");
        return 1;
    }
    drop_toplevel();
    wl_surface_destroy(surface);
    /* Waits until the compositor has handled the destruction, so the window is gone there before
       the process ends. */
    wl_display_roundtrip(display);
    wl_display_disconnect(display);
    return 0;
}
