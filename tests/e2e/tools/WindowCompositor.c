/* A compositor of the tests' own for the program's windows, written from the protocol
 * descriptions: wl_compositor, wl_shm, xdg_wm_base with server-side decorations, a seat with a
 * keyboard, one 1024x768 output with xdg-output. It behaves, or does what a broken or hostile
 * compositor does to its clients' windows.
 *
 *     window_compositor SOCKET FAULT
 *
 * FAULT: "none";
 *   the keymap: "keymap-short" (a size past the file's end), "keymap-huge" (a size of 4 GiB),
 *   "keymap-pipe" (a pipe, not a file), "keymap-garbage" (text no keymap compiler reads); a key
 *   pressed after each;
 *   the output: "scale-0", "scale-negative", "scale-huge" (wl_output.scale), "logical-0",
 *   "logical-1" (xdg-output's logical size), "mode-0" (a mode of 0x0), "mode-huge" (20000x20000,
 *   with a keymap that serves, and F12 pressed once the window shows);
 *   the toplevel: "configure-huge", "configure-negative" (its first configure's size),
 *   "configure-storm" (500 configures of growing sizes once the first picture came),
 *   "no-release" (the same storm, no buffer ever released), "close-storm" (close, 100 times);
 *   the globals: "no-shell", "no-shm", "compositor-v3" (a wl_compositor of version 3),
 *   "no-decorations" (neither xdg-decoration nor wl_subcompositor), "silent" (no word once the
 *   globals are told), "error-at-start" (a protocol error on binding the seat);
 *   the connection: "lost" (the client cut off once its first picture came), "protocol-error"
 *   (a protocol error on its surface then).
 * The scale faults come without xdg-output, whose logical size would say the scale otherwise.
 * It listens on SOCKET (a path), prints "ready" once it does, then a line for each picture a
 * surface commits ("commit WxH scale S"), for each new peak of wl_buffers the client holds
 * ("buffers N"), and "pong" when the client answers the ping sent once the fault is done; it
 * runs until killed. */
#define _GNU_SOURCE /* memfd_create */
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-server.h>
#include <xkbcommon/xkbcommon.h>

#include "CompositorDisplay.h"
#include "xdg-decoration-unstable-v1-server.h"
#include "xdg-output-unstable-v1-server.h"
#include "xdg-shell-server.h"

/* The output's size where no fault changes it, and the number of configures in a storm. */
enum { WIDTH = 1024, HEIGHT = 768, STORM = 500 };

/* Set once in main before the globals are made. The handlers read it through is() at the moment
   they would misbehave. */
static const char* fault;
static struct wl_display* display;
/* Held now, and the most held at one time; resource_made and buffer_gone keep the first one in
   step with the client. */
static int buffers_held, buffers_peak;
/* The client's keyboard: the keys come once its window shows. */
static struct wl_resource* keyboard_of_client;
/* The client's shell, pinged once the fault is done: its pong says the client has read it all. */
static struct wl_resource* shell_of_client;

/* An exact comparison. A FAULT that no test here knows gives the same behaviour as "none". */
static int is(const char* name) { return strcmp(fault, name) == 0; }

/* Declared apart from its body because GCC does not take the attribute in this place on a
   definition. */
static void say(const char* format, ...) __attribute__((format(printf, 1, 2)));
/* The caller's format brings its own newline. The flush lets a test reading from a pipe see the
   line at once. */
static void say(const char* format, ...) {
    va_list values;
    va_start(values, format);
    vprintf(format, values);
    va_end(values);
    fflush(stdout);
}

static void destroy(struct wl_client* client, struct wl_resource* resource) {
    (void)client;
    /* Serves as the destroy or release request of many interfaces. Any tidying is done by the
       destructor given with the resource, which also runs when the client disconnects without
       asking. */
    wl_resource_destroy(resource);
}

/* A request the tests have no use for. */
static void ignore_string(struct wl_client* c, struct wl_resource* r, const char* s) {
    (void)c, (void)r, (void)s;
}
/* libwayland aborts the server on a request whose handler is NULL, so requests without an effect
   still need a function of the right signature in their tables. */
static void ignore_ints(struct wl_client* c, struct wl_resource* r, int32_t a, int32_t b) {
    (void)c, (void)r, (void)a, (void)b;
}
static void ignore_rect(struct wl_client* c, struct wl_resource* r, int32_t x, int32_t y, int32_t w,
                        int32_t h) {
    (void)c, (void)r, (void)x, (void)y, (void)w, (void)h;
}
static void ignore(struct wl_client* c, struct wl_resource* r) { (void)c, (void)r; }

/* -- counting the client's buffers -------------------------------------------------------- */

static void buffer_gone(struct wl_listener* listener, void* data) {
    (void)data;
    --buffers_held;
    /* Unlinked before it is freed, since the link sits in the dying resource's list. Each counted
       buffer has a listener of its own, allocated in resource_made. */
    wl_list_remove(&listener->link);
    free(listener);
}

static void resource_made(struct wl_listener* listener, void* data) {
    (void)listener;
    struct wl_resource* resource = data;
    /* Called for every resource the client creates, so the others are passed over. This is how
       buffers are seen at all: libwayland's own wl_shm code makes them, not a handler here. */
    if (strcmp(wl_resource_get_class(resource), "wl_buffer") != 0) return;
    struct wl_listener* gone = calloc(1, sizeof *gone);
    gone->notify = buffer_gone;
    wl_resource_add_destroy_listener(resource, gone);
    /* Only a new peak is printed: a client that holds 1, 2, 1, 2 and then 3 buffers gives "buffers
       1", "buffers 2" and "buffers 3". */
    if (++buffers_held > buffers_peak) say("buffers %d\n", buffers_peak = buffers_held);
}

/* A single listener for a single client at a time, as its link can be in only one client's list. */
static struct wl_listener resource_listener = {.notify = resource_made};

static void client_made(struct wl_listener* listener, void* data) {
    (void)listener;
    /* data is the new wl_client. Hooked on before its first request is read, so its first buffer
       is counted too. */
    wl_client_add_resource_created_listener(data, &resource_listener);
}

/* -- a buffer a surface refers to, forgotten when the client destroys it ---------------------- */

struct buffer_ref {
    /* NULL when nothing is referred to. The listener below is linked exactly while this is set,
       which ref_set and ref_gone keep true together. */
    struct wl_resource* buffer;
    struct wl_listener gone;
};

static void ref_gone(struct wl_listener* listener, void* data) {
    (void)data;
    /* Finds the structure around the listener; ref stands in the macro only for its type. */
    struct buffer_ref* ref = wl_container_of(listener, ref, gone);
    ref->buffer = NULL;
    /* Unlinked here because ref_set, seeing a NULL buffer, will not do it later. */
    wl_list_remove(&ref->gone.link);
}

static void ref_set(struct buffer_ref* ref, struct wl_resource* buffer) {
    /* The listener can sit in only one list, so it leaves the old buffer before joining the new
       one. Setting the same buffer again works too, and NULL just lets go. */
    if (ref->buffer) wl_list_remove(&ref->gone.link);
    ref->buffer = buffer;
    if (buffer) {
        ref->gone.notify = ref_gone;
        wl_resource_add_destroy_listener(buffer, &ref->gone);
    }
}

/* -- surfaces and their toplevels ------------------------------------------------------------- */

struct surface {
    /* The roles are NULL while the client has not made them or after their destructors ran, so
       they are tested before events are sent to them. */
    struct wl_resource *resource, *xdg_surface, *toplevel;
    /* An attach fills pending and a commit moves it to current, the double buffering that Wayland
       prescribes for surface state. */
    struct buffer_ref pending, current;
    /* attached tells a commit after an attach of NULL, which removes the picture, from a commit
       with no attach, which leaves it. pictures finds the first picture, and configured marks the
       first configure as sent. */
    int attached, scale, pending_scale, configured, pictures;
    /* The serial of the last configure, counted up from 0 for each surface. */
    uint32_t serial;
};

/* Needs both roles alive. A width and height of 0 leave the size to the client. */
static void send_configure(struct surface* s, int32_t width, int32_t height) {
    struct wl_array states;
    wl_array_init(&states);
    *(uint32_t*)wl_array_add(&states, sizeof(uint32_t)) = XDG_TOPLEVEL_STATE_ACTIVATED;
    xdg_toplevel_send_configure(s->toplevel, width, height, &states);
    wl_array_release(&states);
    /* The toplevel's event only describes the new state; this one, with its serial, completes it.
       It therefore has to come last. */
    xdg_surface_send_configure(s->xdg_surface, ++s->serial);
}

/* The keyboard on the window, and F12 pressed (evdev's 88). */
static void press_f12(struct wl_resource* surface) {
    /* The client may not have asked for a keyboard, or may have released it. */
    if (!keyboard_of_client) return;
    /* An empty array: no key was held as the focus came. */
    struct wl_array keys;
    wl_array_init(&keys);
    /* The focus must be given first, as key events belong to the surface the keyboard has entered.
       The serials 1, 2 and 3 keep the three events in order. */
    wl_keyboard_send_enter(keyboard_of_client, 1, surface, &keys);
    wl_array_release(&keys);
    wl_keyboard_send_key(keyboard_of_client, 2, 0, 88, WL_KEYBOARD_KEY_STATE_PRESSED);
    wl_keyboard_send_key(keyboard_of_client, 3, 0, 88, WL_KEYBOARD_KEY_STATE_RELEASED);
}

/* What the compositor does once the window's first picture came. */
static void after_first_picture(struct surface* s) {
    /* The prefix takes in all the keymap faults at once. A key is what makes a client use the
       keymap it was sent. */
    if (strncmp(fault, "keymap-", 7) == 0 || is("mode-huge")) {
        press_f12(s->resource);
    } else if (is("lost")) {
        /* This runs surface_destroyed and shell_destroyed: s is freed and shell_of_client is NULL
           afterwards. Nothing may touch s from here on, and the ping below is skipped. */
        wl_client_destroy(wl_resource_get_client(s->resource));
    } else if (is("protocol-error")) {
        /* A protocol error is fatal to the client's whole connection, not just to this surface. */
        wl_resource_post_error(s->resource, WL_SURFACE_ERROR_INVALID_SIZE,
                               "the surface is refused, as a broken compositor refuses it");
    } else if (is("close-storm") && s->toplevel) {
        for (int i = 0; i < 100; ++i) xdg_toplevel_send_close(s->toplevel);
    } else if ((is("configure-storm") || is("no-release")) && s->toplevel) {
        /* The sizes grow from 401x201 to 900x700, all different, and are queued in one go without
           waiting for an acknowledgement. */
        for (int i = 1; i <= STORM; ++i) send_configure(s, 400 + i, 200 + i);
    }
    /* Events arrive in order, so this ping reaches the client behind everything sent above. With
       "none" it is sent as well. */
    if (shell_of_client) xdg_wm_base_send_ping(shell_of_client, 1);
}

static void surface_attach(struct wl_client* c, struct wl_resource* r, struct wl_resource* buffer,
                           int32_t x, int32_t y) {
    (void)c, (void)x, (void)y;
    struct surface* s = wl_resource_get_user_data(r);
    /* Not shown yet: the buffer waits for the commit, and a second attach before it simply
       replaces the first. NULL is allowed and takes the picture away. */
    ref_set(&s->pending, buffer);
    s->attached = 1;
}

static void surface_set_buffer_scale(struct wl_client* c, struct wl_resource* r, int32_t scale) {
    (void)c;
    ((struct surface*)wl_resource_get_user_data(r))->pending_scale = scale;
}

static void surface_commit(struct wl_client* c, struct wl_resource* r) {
    (void)c;
    struct surface* s = wl_resource_get_user_data(r);
    /* pending_scale is not reset, so a scale stays in force for later commits until the client
       sets another. */
    s->scale = s->pending_scale;
    if (s->attached) {
        s->attached = 0;
        /* Held in a local because the next call empties the reference it came from. */
        struct wl_resource* buffer = s->pending.buffer;
        ref_set(&s->pending, NULL);
        /* The picture shown before is let go, as any compositor that copies shm lets it go. */
        if (s->current.buffer && s->current.buffer != buffer && !is("no-release")) {
            /* Only a buffer that a different one replaces is released; committing the same one
               again leaves it in use. A buffer the client has destroyed is already NULL in
               current, so no event goes to a dead resource. */
            wl_buffer_send_release(s->current.buffer);
        }
        ref_set(&s->current, buffer);
        /* NULL when the picture is taken away or the buffer is not a wl_shm one; neither counts as
           a picture. */
        struct wl_shm_buffer* shm = buffer ? wl_shm_buffer_get(buffer) : NULL;
        if (shm) {
            say("commit %dx%d scale %d\n", wl_shm_buffer_get_width(shm),
                wl_shm_buffer_get_height(shm), s->scale);
            /* Counted per surface and never reset, so the fault comes once for a surface, even
               when it is hidden and shown again. */
            if (++s->pictures == 1) {
                after_first_picture(s);
                /* The surface may have been freed by the "lost" fault, so s must not be read
                   below. */
                return;
            }
        }
    }
    /* A new toplevel's first commit, which xdg-shell wants without a buffer, is answered with the
       first configure. xdg_surface_destroyed clears the flag, so a new role on the same surface
       gets one again. */
    if (s->toplevel && !s->configured) {
        s->configured = 1;
        if (is("configure-huge")) {
            send_configure(s, INT32_MAX, INT32_MAX);
        } else if (is("configure-negative")) {
            /* Negative sizes, which the protocol does not allow, one small and one at the end of
               the range. */
            send_configure(s, -5, INT32_MIN);
        } else {
            send_configure(s, 0, 0);
        }
    }
}

static void surface_frame(struct wl_client* c, struct wl_resource* r, uint32_t id) {
    (void)r;
    /* Done at once: no picture is waited for here. */
    struct wl_resource* callback = wl_resource_create(c, &wl_callback_interface, 1, id);
    /* The callback is good for one event and is destroyed right after it. A client that paces its
       drawing by frames is thus never held back. */
    wl_callback_send_done(callback, 0);
    wl_resource_destroy(callback);
}

static void surface_region(struct wl_client* c, struct wl_resource* r, struct wl_resource* g) {
    (void)c, (void)r, (void)g;
}

static void surface_set_transform(struct wl_client* c, struct wl_resource* r, int32_t t) {
    (void)c, (void)r, (void)t;
}

static const struct wl_surface_interface surface_impl = {
    .destroy = destroy,
    .attach = surface_attach,
    .damage = ignore_rect,
    .frame = surface_frame,
    .set_opaque_region = surface_region,
    .set_input_region = surface_region,
    .commit = surface_commit,
    .set_buffer_transform = surface_set_transform,
    .set_buffer_scale = surface_set_buffer_scale,
    .damage_buffer = ignore_rect,
};

static void surface_destroyed(struct wl_resource* r) {
    /* Runs for an explicit destroy and also when the client disconnects, where libwayland destroys
       the resources in an order of its own. */
    struct surface* s = wl_resource_get_user_data(r);
    /* Its roles may outlive it where the client goes all at once. */
    if (s->xdg_surface) wl_resource_set_user_data(s->xdg_surface, NULL);
    if (s->toplevel) wl_resource_set_user_data(s->toplevel, NULL);
    /* The buffers may live on, and their destroy lists must not keep links into freed memory. */
    ref_set(&s->pending, NULL);
    ref_set(&s->current, NULL);
    free(s);
}

static void create_surface(struct wl_client* c, struct wl_resource* r, uint32_t id) {
    /* Zeroed memory is a valid start: no roles, empty buffer references, nothing attached or
       configured. */
    struct surface* s = calloc(1, sizeof *s);
    /* The surface takes the version the client bound wl_compositor with, so under "compositor-v3"
       it lacks the requests of version 4. */
    s->resource = wl_resource_create(c, &wl_surface_interface, wl_resource_get_version(r), id);
    s->scale = s->pending_scale = 1;
    wl_resource_set_implementation(s->resource, &surface_impl, s, surface_destroyed);
}

static const struct wl_region_interface region_impl = {
    .destroy = destroy, .add = ignore_rect, .subtract = ignore_rect};

static void create_region(struct wl_client* c, struct wl_resource* r, uint32_t id) {
    /* A region holds no state, as the surfaces ignore the regions set on them. */
    struct wl_resource* region =
        wl_resource_create(c, &wl_region_interface, wl_resource_get_version(r), id);
    wl_resource_set_implementation(region, &region_impl, NULL, NULL);
}

static const struct wl_compositor_interface compositor_impl = {.create_surface = create_surface,
                                                               .create_region = create_region};

static void bind_compositor(struct wl_client* c, void* data, uint32_t version, uint32_t id) {
    (void)data;
    struct wl_resource* r = wl_resource_create(c, &wl_compositor_interface, (int)version, id);
    wl_resource_set_implementation(r, &compositor_impl, NULL, NULL);
}

/* -- xdg-shell and xdg-decoration ------------------------------------------------------------ */

static void set_parent(struct wl_client* c, struct wl_resource* r, struct wl_resource* p) {
    (void)c, (void)r, (void)p;
}
static void show_window_menu(struct wl_client* c, struct wl_resource* r, struct wl_resource* seat,
                             uint32_t serial, int32_t x, int32_t y) {
    (void)c, (void)r, (void)seat, (void)serial, (void)x, (void)y;
}
static void move(struct wl_client* c, struct wl_resource* r, struct wl_resource* seat,
                 uint32_t serial) {
    (void)c, (void)r, (void)seat, (void)serial;
}
static void resize(struct wl_client* c, struct wl_resource* r, struct wl_resource* seat,
                   uint32_t serial, uint32_t edges) {
    (void)c, (void)r, (void)seat, (void)serial, (void)edges;
}
static void set_fullscreen(struct wl_client* c, struct wl_resource* r, struct wl_resource* o) {
    (void)c, (void)r, (void)o;
}

/* Titles, size limits and window states have no effect here: the table accepts them so that a
   client may send what it would send to a real desktop. */
static const struct xdg_toplevel_interface toplevel_impl = {
    .destroy = destroy,
    .set_parent = set_parent,
    .set_title = ignore_string,
    .set_app_id = ignore_string,
    .show_window_menu = show_window_menu,
    .move = move,
    .resize = resize,
    .set_max_size = ignore_ints,
    .set_min_size = ignore_ints,
    .set_maximized = ignore,
    .unset_maximized = ignore,
    .set_fullscreen = set_fullscreen,
    .unset_fullscreen = ignore,
    .set_minimized = ignore,
};

static void toplevel_destroyed(struct wl_resource* r) {
    struct surface* s = wl_resource_get_user_data(r);
    /* NULL when the surface or its xdg_surface went first and detached this toplevel. */
    if (s) s->toplevel = NULL;
}

static void get_toplevel(struct wl_client* c, struct wl_resource* r, uint32_t id) {
    struct surface* s = wl_resource_get_user_data(r);
    /* The toplevel shares the surface's structure with the xdg_surface. From now on surface_commit
       knows that a first configure is due. */
    s->toplevel = wl_resource_create(c, &xdg_toplevel_interface, wl_resource_get_version(r), id);
    wl_resource_set_implementation(s->toplevel, &toplevel_impl, s, toplevel_destroyed);
}

static void get_popup(struct wl_client* c, struct wl_resource* r, uint32_t id,
                      struct wl_resource* parent, struct wl_resource* positioner) {
    (void)c, (void)id, (void)parent, (void)positioner;
    /* Popups are refused with a fatal error and not ignored, so a client that opens one fails
       visibly instead of waiting for a configure. */
    wl_resource_post_error(r, XDG_WM_BASE_ERROR_INVALID_POPUP_PARENT, "no popups here");
}

/* Serials are not checked, so a storm's configures may be acknowledged in part or not at all. */
static void ack_configure(struct wl_client* c, struct wl_resource* r, uint32_t serial) {
    (void)c, (void)r, (void)serial;
}

static const struct xdg_surface_interface xdg_surface_impl = {
    .destroy = destroy,
    .get_toplevel = get_toplevel,
    .get_popup = get_popup,
    .set_window_geometry = ignore_rect,
    .ack_configure = ack_configure,
};

static void xdg_surface_destroyed(struct wl_resource* r) {
    struct surface* s = wl_resource_get_user_data(r);
    /* The surface was destroyed before, and its structure with it. */
    if (!s) return;
    s->xdg_surface = NULL;
    /* A toplevel left behind is detached, so its destructor does not clear the pointer of a
       toplevel made later on the same surface. */
    if (s->toplevel) wl_resource_set_user_data(s->toplevel, NULL);
    s->toplevel = NULL;
    /* Lets the next xdg_surface on this wl_surface receive its first configure, as when a window
       is hidden and shown again. */
    s->configured = 0;
}

static void get_xdg_surface(struct wl_client* c, struct wl_resource* r, uint32_t id,
                            struct wl_resource* surface) {
    struct surface* s = wl_resource_get_user_data(surface);
    s->xdg_surface = wl_resource_create(c, &xdg_surface_interface, wl_resource_get_version(r), id);
    wl_resource_set_implementation(s->xdg_surface, &xdg_surface_impl, s, xdg_surface_destroyed);
}

static void create_positioner(struct wl_client* c, struct wl_resource* r, uint32_t id) {
    (void)c, (void)id;
    /* Positioners serve only popups, so they are refused in the same way. */
    wl_resource_post_error(r, XDG_WM_BASE_ERROR_INVALID_POSITIONER, "no positioners here");
}

static void pong(struct wl_client* c, struct wl_resource* r, uint32_t serial) {
    (void)c, (void)r, (void)serial;
    /* The serial needs no check, since after_first_picture is the only place that pings. */
    say("pong\n");
}

static void shell_destroyed(struct wl_resource* r) {
    /* Compared first, because the client may have bound the shell again and the pointer then names
       the newer resource. */
    if (shell_of_client == r) shell_of_client = NULL;
}

static const struct xdg_wm_base_interface shell_impl = {.destroy = destroy,
                                                        .create_positioner = create_positioner,
                                                        .get_xdg_surface = get_xdg_surface,
                                                        .pong = pong};

static void bind_shell(struct wl_client* c, void* data, uint32_t version, uint32_t id) {
    (void)data;
    struct wl_resource* r = wl_resource_create(c, &xdg_wm_base_interface, (int)version, id);
    wl_resource_set_implementation(r, &shell_impl, NULL, shell_destroyed);
    /* The latest binding is the one that gets the ping. */
    shell_of_client = r;
}

static void set_mode(struct wl_client* c, struct wl_resource* r, uint32_t mode) {
    (void)c, (void)mode;
    /* The mode asked for is not looked at: the answer is server-side even to a client that wants
       to draw its own frame. */
    zxdg_toplevel_decoration_v1_send_configure(r, ZXDG_TOPLEVEL_DECORATION_V1_MODE_SERVER_SIDE);
}

static const struct zxdg_toplevel_decoration_v1_interface decoration_impl = {
    .destroy = destroy, .set_mode = set_mode, .unset_mode = ignore};

static void get_decoration(struct wl_client* c, struct wl_resource* r, uint32_t id,
                           struct wl_resource* toplevel) {
    (void)toplevel;
    /* The toplevel is not recorded. The decoration answers only set_mode, and sends nothing of its
       own accord. */
    struct wl_resource* d = wl_resource_create(c, &zxdg_toplevel_decoration_v1_interface,
                                               wl_resource_get_version(r), id);
    wl_resource_set_implementation(d, &decoration_impl, NULL, NULL);
}

static const struct zxdg_decoration_manager_v1_interface decorations_impl = {
    .destroy = destroy, .get_toplevel_decoration = get_decoration};

static void bind_decorations(struct wl_client* c, void* data, uint32_t version, uint32_t id) {
    (void)data;
    struct wl_resource* r =
        wl_resource_create(c, &zxdg_decoration_manager_v1_interface, (int)version, id);
    wl_resource_set_implementation(r, &decorations_impl, NULL, NULL);
}

/* -- the seat's keyboard ---------------------------------------------------------------------- */

/* A file holding these bytes, for a keymap's descriptor. */
static int file_of(const char* text, size_t length) {
    const int fd = memfd_create("keymap", MFD_CLOEXEC);
    /* A short write counts as a failure too, as the test would otherwise run on a keymap other
       than the one meant. The offset stays at the end, which does not matter to a client that maps
       the file. */
    if (fd < 0 || write(fd, text, length) != (ssize_t)length) exit(1);
    return fd;
}

static void send_keymap(struct wl_resource* keyboard) {
    static const char garbage[] = "xkb_keymap { xkb_keycodes { <<<< }; ]]] \x01\x02\xff";
    int fd = -1;
    uint32_t size = 0;
    if (is("keymap-short")) {
        /* 12 bytes are the text without a null, while the size told is 1048576. A client that maps
           that much and reads beyond the file's last page gets SIGBUS. */
        fd = file_of("xkb_keymap {", 12);
        size = 1 << 20;
    } else if (is("keymap-huge")) {
        fd = file_of(garbage, sizeof garbage);
        /* 4294967295, the largest value the event's field can hold; a client that adds 1 to it in
           32 bits gets 0. */
        size = UINT32_MAX;
    } else if (is("keymap-pipe")) {
        int ends[2];
        /* A pipe cannot be mapped, so mmap on this descriptor fails. */
        if (pipe(ends) != 0) exit(1);
        if (write(ends[1], garbage, sizeof garbage) < 0) exit(1);
        /* With the writing end closed, a client that reads the pipe comes to an end of file
           instead of blocking. The text is short enough to fit the pipe's buffer, so the write
           above did not block either. */
        close(ends[1]);
        fd = ends[0];
        size = sizeof garbage;
    } else if (is("keymap-garbage")) {
        fd = file_of(garbage, sizeof garbage);
        size = sizeof garbage;
    } else if (is("mode-huge")) {
        /* A good one: the system's default layout. */
        struct xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
        struct xkb_keymap* keymap = xkb_keymap_new_from_names(context, NULL, 0);
        /* No keymap means no text, and the test ends below instead of going on without the keymap
           it needs. */
        char* text = keymap ? xkb_keymap_get_as_string(keymap, XKB_KEYMAP_FORMAT_TEXT_V1) : NULL;
        if (!text) exit(1);
        /* The null is counted and written with the text, as the protocol's text keymaps end in
           one. */
        size = (uint32_t)strlen(text) + 1;
        fd = file_of(text, size);
        free(text);
        xkb_keymap_unref(keymap);
        xkb_context_unref(context);
    } else {
        /* For the other faults no keymap event is sent at all. */
        return;
    }
    wl_keyboard_send_keymap(keyboard, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, fd, size);
    /* libwayland duplicated the descriptor as it queued the event, so this copy is no longer
       needed. */
    close(fd);
}

static const struct wl_keyboard_interface keyboard_impl = {.release = destroy};

static void keyboard_destroyed(struct wl_resource* r) {
    /* An older keyboard's end must not clear the pointer to a newer one. */
    if (keyboard_of_client == r) keyboard_of_client = NULL;
}

static void get_keyboard(struct wl_client* c, struct wl_resource* r, uint32_t id) {
    struct wl_resource* k =
        wl_resource_create(c, &wl_keyboard_interface, wl_resource_get_version(r), id);
    wl_resource_set_implementation(k, &keyboard_impl, NULL, keyboard_destroyed);
    /* Sent as soon as the keyboard exists, so the keymap comes before any key that press_f12
       sends. */
    send_keymap(k);
    keyboard_of_client = k;
}

static void get_pointer(struct wl_client* c, struct wl_resource* r, uint32_t id) {
    (void)c, (void)id;
    /* Also stands for get_touch, which has the same signature. The seat announces only a keyboard,
       and asking for another device is an error by the protocol. */
    wl_resource_post_error(r, WL_SEAT_ERROR_MISSING_CAPABILITY, "no pointer here");
}

static const struct wl_seat_interface seat_impl = {.get_pointer = get_pointer,
                                                   .get_keyboard = get_keyboard,
                                                   .get_touch = get_pointer,
                                                   .release = destroy};

static void bind_seat(struct wl_client* c, void* data, uint32_t version, uint32_t id) {
    (void)data;
    struct wl_resource* r = wl_resource_create(c, &wl_seat_interface, (int)version, id);
    wl_resource_set_implementation(r, &seat_impl, NULL, NULL);
    if (is("error-at-start")) {
        wl_resource_post_error(r, WL_SEAT_ERROR_MISSING_CAPABILITY, "no seat after all");
        /* No capabilities follow, so the client learns of the error without having been offered a
           keyboard. */
        return;
    }
    wl_seat_send_capabilities(r, WL_SEAT_CAPABILITY_KEYBOARD);
}

/* -- the output ------------------------------------------------------------------------------- */

static const struct wl_output_interface output_impl = {.release = destroy};

static void bind_output(struct wl_client* c, void* data, uint32_t version, uint32_t id) {
    (void)data;
    struct wl_resource* r = wl_resource_create(c, &wl_output_interface, (int)version, id);
    wl_resource_set_implementation(r, &output_impl, NULL, NULL);
    wl_output_send_geometry(r, 0, 0, 0, 0, WL_OUTPUT_SUBPIXEL_UNKNOWN, "tests", "windows",
                            WL_OUTPUT_TRANSFORM_NORMAL);
    int32_t width = WIDTH, height = HEIGHT;
    if (is("mode-0")) width = height = 0;
    if (is("mode-huge")) width = height = 20000; /* 1.6 GB a picture */
    /* The refresh rate is in millihertz: 60000 is 60 Hz. */
    wl_output_send_mode(r, WL_OUTPUT_MODE_CURRENT, width, height, 60000);
    int32_t scale = 1;
    if (is("scale-0")) scale = 0;
    /* wl_output's scale is a signed integer on the wire, so zero and negative values reach the
       client as they are. */
    if (is("scale-negative")) scale = -3;
    if (is("scale-huge")) scale = INT32_MAX;
    /* Both events came with version 2 and must not go to a client that bound version 1. done comes
       last, as it closes the group. */
    if (version >= WL_OUTPUT_SCALE_SINCE_VERSION) wl_output_send_scale(r, scale);
    if (version >= WL_OUTPUT_DONE_SINCE_VERSION) wl_output_send_done(r);
}

static const struct zxdg_output_v1_interface xdg_output_impl = {.destroy = destroy};

static void get_xdg_output(struct wl_client* c, struct wl_resource* r, uint32_t id,
                           struct wl_resource* output) {
    (void)output;
    if (is("silent")) {
        /* Stops the server's only loop from within this request, so no other request or ping is
           answered either. The process stays until a signal kills it. A client that never asks for
           an xdg_output does not get here. */
        for (;;) pause(); /* the globals told, and not another word */
    }
    const int version = wl_resource_get_version(r);
    struct wl_resource* x = wl_resource_create(c, &zxdg_output_v1_interface, version, id);
    wl_resource_set_implementation(x, &xdg_output_impl, NULL, NULL);
    /* -1 means no fault, and the true 1024x768 is sent; 0 and 1 are used for both width and
       height. */
    int32_t side = -1;
    if (is("logical-0")) side = 0;
    if (is("logical-1")) side = 1;
    zxdg_output_v1_send_logical_position(x, 0, 0);
    zxdg_output_v1_send_logical_size(x, side < 0 ? WIDTH : side, side < 0 ? HEIGHT : side);
    /* From version 3 on wl_output's done takes the place of this event. */
    if (version < 3) zxdg_output_v1_send_done(x);
}

static const struct zxdg_output_manager_v1_interface xdg_output_manager_impl = {
    .destroy = destroy, .get_xdg_output = get_xdg_output};

static void bind_xdg_output_manager(struct wl_client* c, void* data, uint32_t version,
                                    uint32_t id) {
    (void)data;
    struct wl_resource* r =
        wl_resource_create(c, &zxdg_output_manager_v1_interface, (int)version, id);
    wl_resource_set_implementation(r, &xdg_output_manager_impl, NULL, NULL);
}

/* -- the display ------------------------------------------------------------------------------ */

int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: %s SOCKET FAULT\n", argv[0]);
        return 2;
    }
    /* Set before any global is made, as is() already decides below which ones exist. */
    fault = argv[2];
    display = display_listening_at(argv[1]);
    if (!display) return 1;
    static struct wl_listener client_listener = {.notify = client_made};
    /* Registered before the loop runs, so that no client connects unseen and its buffers are
       counted from the first. */
    wl_display_add_client_created_listener(display, &client_listener);
    /* libwayland supplies the whole wl_shm global, its pools and its buffers. Left out, the client
       has no way to hand over a picture. */
    if (!is("no-shm")) wl_display_init_shm(display);
    /* Version 4 adds damage_buffer to surfaces, which a client must do without on version 3. */
    wl_global_create(display, &wl_compositor_interface, is("compositor-v3") ? 3 : 4, NULL,
                     bind_compositor);
    if (!is("no-shell")) wl_global_create(display, &xdg_wm_base_interface, 2, NULL, bind_shell);
    if (!is("no-decorations")) {
        wl_global_create(display, &zxdg_decoration_manager_v1_interface, 1, NULL, bind_decorations);
    }
    wl_global_create(display, &wl_seat_interface, 5, NULL, bind_seat);
    /* Made for every fault: the output's own faults lie in what bind_output sends, not in a
       missing global. */
    wl_global_create(display, &wl_output_interface, 2, NULL, bind_output);
    /* Without xdg-output, wl_output's scale is the client's only word on it. */
    if (strncmp(fault, "scale-", 6) != 0) {
        wl_global_create(display, &zxdg_output_manager_v1_interface, 2, NULL,
                         bind_xdg_output_manager);
    }
    /* Runs the event loop; from here on everything happens in the handlers above. */
    serve(display);
    return 0;
}
