/* What the tests' own compositors share: a display listening on a socket at a path. */
#pragma once
#include <wayland-server.h>

/* The display, listening at PATH; NULL (said on stderr) where it cannot. SIGPIPE is ignored, so
 * that a client gone away ends no compositor. */
struct wl_display* display_listening_at(const char* path);

/* Prints "ready" and serves the display's clients until killed. */
void serve(struct wl_display* display);
