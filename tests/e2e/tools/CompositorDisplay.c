/*
 * Binds a listening Unix socket to the caller's path, hands it to a new Wayland display, and later
 * prints the ready line and runs the display's loop. The socket already listens when that line
 * appears, so a client started on it can connect at once.
 */
#include "CompositorDisplay.h"

#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

static int listen_at(const char* path) {
    struct sockaddr_un address = {.sun_family = AF_UNIX};
    /* A path that fills sun_path exactly is refused too: strcpy also needs a byte for the
       terminating null. */
    if (strlen(path) >= sizeof address.sun_path) return -1;
    strcpy(address.sun_path, path);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0 || bind(fd, (struct sockaddr*)&address, sizeof address) != 0 ||
        listen(fd, 16) != 0) {
        if (fd >= 0) close(fd);
        return -1;
    }
    return fd;
}

struct wl_display* display_listening_at(const char* path) {
    signal(SIGPIPE, SIG_IGN);
    struct wl_display* display = wl_display_create();
    const int fd = listen_at(path);
    if (!display || fd < 0 || wl_display_add_socket_fd(display, fd) != 0) {
        perror("listening");
        return NULL;
    }
    return display;
}

void serve(struct wl_display* display) {
    printf("ready\n");
    fflush(stdout);
    wl_display_run(display);
}
