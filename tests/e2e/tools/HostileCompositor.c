/* A compositor of the tests' own, written from the protocol descriptions the program is built
 * from: one output, wl_shm, xdg-output, and a screen copy by wlr-screencopy (v3) or by the ext
 * image-copy-capture pair. It copies a known picture, or sends what a broken or hostile
 * compositor sends.
 *
 *     hostile_compositor SOCKET WIDTH HEIGHT wlr|ext FAULT
 *
 * FAULT: "none"; "grow" (wlr: a taller buffer after buffer_done; ext: a taller buffer_size once
 * the capture began); "twice" (a buffer of twice the output's height asked for); "early-ready"
 * (ready before any copy: wlr after buffer_done, ext at the frame's creation); "huge" (a
 * 16384x32767 buffer); "tiny" (16x16); "protocol-error" (the copy answered by a protocol error).
 * It listens on SOCKET (a path), prints "ready" once it does, and a line per copy asked of it
 * ("copy WxH stride S"); it runs until killed. The picture: pixel (x, y) has red x*7, green y*5,
 * blue x+3y, each mod 256 (XRGB8888). */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>
#include <wayland-server.h>

#include "CompositorDisplay.h"
#include "ext-image-capture-source-v1-server.h"
#include "ext-image-copy-capture-v1-server.h"
#include "wlr-screencopy-unstable-v1-server.h"
#include "xdg-output-unstable-v1-server.h"

/* Set once by main before any client is served, then only read by the handlers. The size is used
   both as the output's mode and as its logical size. */
static int width, height;
static const char* fault;

/* An exact, case-sensitive match. A fault name that no handler asks about therefore behaves as
   "none" does. */
static int is(const char* name) { return strcmp(fault, name) == 0; }

/* The buffer size asked for, by the fault. */
static void asked_size(uint32_t* w, uint32_t* h) {
    *w = (uint32_t)width;
    *h = (uint32_t)height;
    /* On a 64x48 output, "twice" asks for 64x96. At most one of these three lines applies, as the
       fault is a single name. */
    if (is("twice")) *h = 2 * (uint32_t)height;
    /* At 4 bytes a pixel a row takes 65536 bytes, and 32767 rows take 2147418112, which is 65536
       short of 2^31: the size still fits the signed 32-bit size of a wl_shm pool. */
    if (is("huge")) *w = 16384, *h = 32767;
    if (is("tiny")) *w = 16, *h = 16;
}

/* The picture, written only within the buffer the client made. */
static void draw(struct wl_resource* buffer_resource) {
    /* NULL for a buffer that is not a wl_shm one: then nothing is drawn and no "copy" line is
       printed. */
    struct wl_shm_buffer* buffer = wl_shm_buffer_get(buffer_resource);
    if (!buffer) return;
    /* The size comes from the buffer and not from the output, so the picture fills whatever size
       the client chose, and the printed line tells a test what that was. */
    const int w = wl_shm_buffer_get_width(buffer), h = wl_shm_buffer_get_height(buffer);
    const int stride = wl_shm_buffer_get_stride(buffer);
    printf("copy %dx%d stride %d\n", w, h, stride);
    /* Into a pipe stdout is block buffered; without the flush a waiting test would not see the
       line in time. */
    fflush(stdout);
    /* The client can shrink the file behind its pool while it is being written. Between begin and
       end, libwayland catches the resulting SIGBUS and turns it into a protocol error for that
       client, so every write to the data has to stay between the two calls. */
    wl_shm_buffer_begin_access(buffer);
    unsigned char* data = wl_shm_buffer_get_data(buffer);
    for (int y = 0; y < h; ++y) {
        /* The second condition keeps a pixel's last byte inside its row when the stride is shorter
           than the width needs: with a stride of 10, x = 1 ends at byte 7 and is written, x = 2
           would end at byte 11 and is not. */
        for (int x = 0; x < w && x * 4 + 3 < stride; ++x) {
            unsigned char* p = data + (size_t)y * (size_t)stride + (size_t)x * 4;
            /* XRGB8888 is a little-endian 32-bit word, so blue comes first in memory. Pixel (40,
               60) gets blue 220, green 300 mod 256 = 44 and red 280 mod 256 = 24. */
            p[0] = (unsigned char)((x + 3 * y) % 256); /* blue */
            p[1] = (unsigned char)((y * 5) % 256);     /* green */
            p[2] = (unsigned char)((x * 7) % 256);     /* red */
            /* The format ignores this byte; 0xFF makes the pixel opaque for a reader that takes it
               as alpha. */
            p[3] = 0xFF;
        }
    }
    wl_shm_buffer_end_access(buffer);
}

static void destroy(struct wl_client* client, struct wl_resource* resource) {
    (void)client;
    /* Shared by the destroy requests of the interfaces below. It also runs the destructor given
       with the implementation, which is how an ext frame's state gets freed. */
    wl_resource_destroy(resource);
}

/* -- wl_output and xdg-output ------------------------------------------------------------- */

static void output_release(struct wl_client* client, struct wl_resource* resource) {
    destroy(client, resource);
}
static const struct wl_output_interface output_impl = {.release = output_release};

/* Runs at each bind and sends the output's whole description at once, since a client learns the
   size only from these events. */
static void bind_output(struct wl_client* client, void* data, uint32_t version, uint32_t id) {
    (void)data;
    struct wl_resource* resource =
        wl_resource_create(client, &wl_output_interface, (int)version, id);
    wl_resource_set_implementation(resource, &output_impl, NULL, NULL);
    wl_output_send_geometry(resource, 0, 0, 0, 0, WL_OUTPUT_SUBPIXEL_UNKNOWN, "tests", "hostile",
                            WL_OUTPUT_TRANSFORM_NORMAL);
    /* The refresh rate is in millihertz: 60000 is 60 Hz. */
    wl_output_send_mode(resource, WL_OUTPUT_MODE_CURRENT | WL_OUTPUT_MODE_PREFERRED, width, height,
                        60000);
    /* A client must not be sent an event newer than the version it bound, hence the checks. The
       done event goes last, as it tells the client that the description is complete. */
    if (version >= WL_OUTPUT_SCALE_SINCE_VERSION) wl_output_send_scale(resource, 1);
    if (version >= WL_OUTPUT_NAME_SINCE_VERSION) wl_output_send_name(resource, "HOSTILE-1");
    if (version >= WL_OUTPUT_DONE_SINCE_VERSION) wl_output_send_done(resource);
}

static const struct zxdg_output_v1_interface xdg_output_impl = {.destroy = destroy};

static void get_xdg_output(struct wl_client* client, struct wl_resource* manager, uint32_t id,
                           struct wl_resource* output) {
    (void)output;
    /* A child object takes the version of the object that made it; the choice below about the done
       event rests on it. */
    const int version = wl_resource_get_version(manager);
    struct wl_resource* resource =
        wl_resource_create(client, &zxdg_output_v1_interface, version, id);
    wl_resource_set_implementation(resource, &xdg_output_impl, NULL, NULL);
    zxdg_output_v1_send_logical_position(resource, 0, 0);
    /* Equal to the mode's size, because the output's scale is 1 and its transform is normal. */
    zxdg_output_v1_send_logical_size(resource, width, height);
    /* The protocol deprecates this event from version 3 on, so only clients bound at version 1 or
       2 get it. */
    if (version < 3) zxdg_output_v1_send_done(resource);
}

static const struct zxdg_output_manager_v1_interface xdg_output_manager_impl = {
    .destroy = destroy, .get_xdg_output = get_xdg_output};

static void bind_xdg_output_manager(struct wl_client* client, void* data, uint32_t version,
                                    uint32_t id) {
    (void)data;
    struct wl_resource* resource =
        wl_resource_create(client, &zxdg_output_manager_v1_interface, (int)version, id);
    wl_resource_set_implementation(resource, &xdg_output_manager_impl, NULL, NULL);
}

/* -- wlr-screencopy ------------------------------------------------------------------------ */

static void frame_copy(struct wl_client* client, struct wl_resource* frame,
                       struct wl_resource* buffer) {
    (void)client;
    /* A posted error is fatal to the client's connection. The return comes before draw, so this
       fault prints no "copy" line and sends no ready. */
    if (is("protocol-error")) {
        wl_resource_post_error(frame, ZWLR_SCREENCOPY_FRAME_V1_ERROR_INVALID_BUFFER,
                               "the buffer is refused, as a broken compositor refuses it");
        return;
    }
    /* The pixels must be in place before ready, which tells the client that it may read them.
       Flags of 0 mean that the rows are not inverted. */
    draw(buffer);
    zwlr_screencopy_frame_v1_send_flags(frame, 0);
    zwlr_screencopy_frame_v1_send_ready(frame, 0, 0, 0);
}

static void frame_copy_with_damage(struct wl_client* client, struct wl_resource* frame,
                                   struct wl_resource* buffer) {
    /* Answered at once, without waiting for damage: the picture never changes. */
    frame_copy(client, frame, buffer);
}

static const struct zwlr_screencopy_frame_v1_interface frame_impl = {
    .copy = frame_copy, .destroy = destroy, .copy_with_damage = frame_copy_with_damage};

/* Makes the frame and announces the buffer it wants, without waiting for a further request; the
   client then makes a buffer and sends copy, which frame_copy answers. */
static void capture_output(struct wl_client* client, struct wl_resource* manager, uint32_t id,
                           int32_t overlay_cursor, struct wl_resource* output) {
    (void)overlay_cursor;
    (void)output;
    const int version = wl_resource_get_version(manager);
    struct wl_resource* frame =
        wl_resource_create(client, &zwlr_screencopy_frame_v1_interface, version, id);
    wl_resource_set_implementation(frame, &frame_impl, NULL, NULL);
    uint32_t w, h;
    asked_size(&w, &h);
    /* The last argument is the stride in bytes: a width of 64 gives 256. */
    zwlr_screencopy_frame_v1_send_buffer(frame, WL_SHM_FORMAT_XRGB8888, w, h, w * 4);
    /* Clients of older versions know no buffer_done and go by the buffer event alone. */
    if (version >= ZWLR_SCREENCOPY_FRAME_V1_BUFFER_DONE_SINCE_VERSION) {
        zwlr_screencopy_frame_v1_send_buffer_done(frame);
    }
    /* Sent after buffer_done should have closed the list of buffers. On a 64x48 output the client
       hears of 64x48, then of 64x96, both with a stride of 256. */
    if (is("grow")) {
        zwlr_screencopy_frame_v1_send_buffer(frame, WL_SHM_FORMAT_XRGB8888, w, 2 * h, w * 4);
    }
    /* Nothing has been drawn by now and no "copy" line is printed. The frame stays alive, so a
       copy request sent after this is still served by frame_copy. */
    if (is("early-ready")) {
        zwlr_screencopy_frame_v1_send_flags(frame, 0);
        zwlr_screencopy_frame_v1_send_ready(frame, 0, 0, 0);
    }
}

static void capture_output_region(struct wl_client* client, struct wl_resource* manager,
                                  uint32_t id, int32_t overlay_cursor, struct wl_resource* output,
                                  int32_t x, int32_t y, int32_t w, int32_t h) {
    (void)x, (void)y, (void)w, (void)h;
    /* The region is ignored: the client is offered the same buffer as for the whole output. */
    capture_output(client, manager, id, overlay_cursor, output);
}

static const struct zwlr_screencopy_manager_v1_interface screencopy_impl = {
    .capture_output = capture_output,
    .capture_output_region = capture_output_region,
    .destroy = destroy};

static void bind_screencopy(struct wl_client* client, void* data, uint32_t version, uint32_t id) {
    (void)data;
    struct wl_resource* resource =
        wl_resource_create(client, &zwlr_screencopy_manager_v1_interface, (int)version, id);
    wl_resource_set_implementation(resource, &screencopy_impl, NULL, NULL);
}

/* -- ext image capture source and image copy capture ---------------------------------------- */

static const struct ext_image_capture_source_v1_interface source_impl = {.destroy = destroy};

static void create_source(struct wl_client* client, struct wl_resource* manager, uint32_t id,
                          struct wl_resource* output) {
    (void)output;
    /* The source keeps no reference to its output, since there is only one to capture. */
    struct wl_resource* resource = wl_resource_create(
        client, &ext_image_capture_source_v1_interface, wl_resource_get_version(manager), id);
    wl_resource_set_implementation(resource, &source_impl, NULL, NULL);
}

static const struct ext_output_image_capture_source_manager_v1_interface source_manager_impl = {
    .create_source = create_source, .destroy = destroy};

static void bind_source_manager(struct wl_client* client, void* data, uint32_t version,
                                uint32_t id) {
    (void)data;
    struct wl_resource* resource = wl_resource_create(
        client, &ext_output_image_capture_source_manager_v1_interface, (int)version, id);
    wl_resource_set_implementation(resource, &source_manager_impl, NULL, NULL);
}

/* A frame's user data: its session and the buffer attached. */
struct frame_state {
    /* Allocated by create_frame and owned by the frame's resource. Both pointers are borrowed, and
       the buffer is NULL until attach_buffer sets it. */
    struct wl_resource *session, *buffer;
};

static void frame_destroyed(struct wl_resource* resource) {
    /* libwayland calls this whenever the resource goes, be it by the client's destroy request or
       by its disconnection, so nothing else may free the state. */
    free(wl_resource_get_user_data(resource));
}

static void attach_buffer(struct wl_client* client, struct wl_resource* frame,
                          struct wl_resource* buffer) {
    (void)client;
    ((struct frame_state*)wl_resource_get_user_data(frame))->buffer = buffer;
}

/* Ignored, as draw writes the whole buffer each time. */
static void damage_buffer(struct wl_client* client, struct wl_resource* frame, int32_t x, int32_t y,
                          int32_t w, int32_t h) {
    (void)client, (void)frame, (void)x, (void)y, (void)w, (void)h;
}

/* Answers the capture at once, in this order: the error, if asked for, instead of everything else;
   new constraints for "grow"; the picture; then the frame's events, with ready last because it
   completes the frame. */
static void capture(struct wl_client* client, struct wl_resource* frame) {
    (void)client;
    struct frame_state* state = wl_resource_get_user_data(frame);
    if (is("protocol-error")) {
        wl_resource_post_error(frame, EXT_IMAGE_COPY_CAPTURE_FRAME_V1_ERROR_NO_BUFFER,
                               "the buffer is refused, as a broken compositor refuses it");
        return;
    }
    if (is("grow")) {
        /* The output's mode changed, as the protocol allows: new constraints, the frame still
         * answered as ready. */
        ext_image_copy_capture_session_v1_send_buffer_size(state->session, (uint32_t)width,
                                                           2 * (uint32_t)height);
        /* The constraints go out as a full batch again, format included, and take effect for the
           client at done. */
        ext_image_copy_capture_session_v1_send_shm_format(state->session, WL_SHM_FORMAT_XRGB8888);
        ext_image_copy_capture_session_v1_send_done(state->session);
    }
    /* Under "grow" this is still the buffer attached before the new size was announced; draw reads
       the dimensions from the buffer, so it fills the old size. */
    if (state->buffer) draw(state->buffer);
    ext_image_copy_capture_frame_v1_send_transform(frame, WL_OUTPUT_TRANSFORM_NORMAL);
    /* The whole output is reported as damaged, in the output's own size even where the fault asked
       for a buffer of another size. */
    ext_image_copy_capture_frame_v1_send_damage(frame, 0, 0, width, height);
    ext_image_copy_capture_frame_v1_send_presentation_time(frame, 0, 0, 0);
    ext_image_copy_capture_frame_v1_send_ready(frame);
}

static const struct ext_image_copy_capture_frame_v1_interface copy_frame_impl = {
    .destroy = destroy,
    .attach_buffer = attach_buffer,
    .damage_buffer = damage_buffer,
    .capture = capture};

static void create_frame(struct wl_client* client, struct wl_resource* session, uint32_t id) {
    struct wl_resource* frame = wl_resource_create(
        client, &ext_image_copy_capture_frame_v1_interface, wl_resource_get_version(session), id);
    /* Zeroed memory, so the buffer starts as NULL. */
    struct frame_state* state = calloc(1, sizeof *state);
    state->session = session;
    /* Hands the state over to the resource, with frame_destroyed as the destructor that frees it. */
    wl_resource_set_implementation(frame, &copy_frame_impl, state, frame_destroyed);
    /* Comes before the client could attach a buffer or ask for a capture, so no pixel has been
       written. */
    if (is("early-ready")) ext_image_copy_capture_frame_v1_send_ready(frame);
}

static const struct ext_image_copy_capture_session_v1_interface session_impl = {
    .create_frame = create_frame, .destroy = destroy};

/* Sends the buffer constraints as soon as the session exists; frames are then made from it by
   create_frame. The "grow" fault changes nothing here, only at the capture. */
static void create_session(struct wl_client* client, struct wl_resource* manager, uint32_t id,
                           struct wl_resource* source, uint32_t options) {
    (void)source, (void)options;
    struct wl_resource* session = wl_resource_create(
        client, &ext_image_copy_capture_session_v1_interface, wl_resource_get_version(manager), id);
    wl_resource_set_implementation(session, &session_impl, NULL, NULL);
    uint32_t w, h;
    asked_size(&w, &h);
    /* Unlike wlr-screencopy, this protocol names no stride: the client picks one, and draw takes
       it from the buffer. */
    ext_image_copy_capture_session_v1_send_buffer_size(session, w, h);
    ext_image_copy_capture_session_v1_send_shm_format(session, WL_SHM_FORMAT_XRGB8888);
    ext_image_copy_capture_session_v1_send_done(session);
}

static void create_pointer_cursor_session(struct wl_client* client, struct wl_resource* manager,
                                          uint32_t id, struct wl_resource* source,
                                          struct wl_resource* pointer) {
    (void)client, (void)id, (void)source, (void)pointer;
    /* Posted on the manager because no resource is made for the new id. The error ends the
       client's connection. */
    wl_resource_post_error(manager, 0, "no cursor sessions here");
}

static const struct ext_image_copy_capture_manager_v1_interface copy_manager_impl = {
    .create_session = create_session,
    .create_pointer_cursor_session = create_pointer_cursor_session,
    .destroy = destroy};

static void bind_copy_manager(struct wl_client* client, void* data, uint32_t version, uint32_t id) {
    (void)data;
    struct wl_resource* resource =
        wl_resource_create(client, &ext_image_copy_capture_manager_v1_interface, (int)version, id);
    wl_resource_set_implementation(resource, &copy_manager_impl, NULL, NULL);
}

/* -- the display ------------------------------------------------------------------------------ */

int main(int argc, char** argv) {
    if (argc != 6) {
        fprintf(stderr, "usage: %s SOCKET WIDTH HEIGHT wlr|ext FAULT\n", argv[0]);
        return 2;
    }
    width = atoi(argv[2]);
    height = atoi(argv[3]);
    /* Anything other than "ext" selects wlr-screencopy. */
    const int ext = strcmp(argv[4], "ext") == 0;
    /* Points into argv, which lasts as long as the process. */
    fault = argv[5];
    /* Clients may connect from here on, but none is served before the loop runs in serve, so the
       globals made below are all there by the time a client's requests are read. */
    struct wl_display* display = display_listening_at(argv[1]);
    if (!display) return 1;
    /* Adds the wl_shm global, through which clients make the buffers that draw writes to. */
    wl_display_init_shm(display);
    /* The number is the highest version offered. A client may bind a lower one, which is why the
       handlers check versions before sending newer events. */
    wl_global_create(display, &wl_output_interface, 4, NULL, bind_output);
    wl_global_create(display, &zxdg_output_manager_v1_interface, 3, NULL, bind_xdg_output_manager);
    /* Only one of the two capture protocols is offered in a run, so a test knows which one the
       client used and the client cannot fall back to the other. */
    if (ext) {
        wl_global_create(display, &ext_output_image_capture_source_manager_v1_interface, 1, NULL,
                         bind_source_manager);
        wl_global_create(display, &ext_image_copy_capture_manager_v1_interface, 1, NULL,
                         bind_copy_manager);
    } else {
        wl_global_create(display, &zwlr_screencopy_manager_v1_interface, 3, NULL, bind_screencopy);
    }
    serve(display);
    return 0;
}
