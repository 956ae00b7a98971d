"""A headless sway desktop for the tests: PipeWire, sway with one output of a known size (and
its Xwayland), and the desktop portal with the wlroots and GTK back ends, so that
org.freedesktop.portal.Screenshot answers; the rest as every test desktop has it
(wayland_desktop.py). sway refuses to run as root, so all of it runs as an unprivileged user, and
so must the programs that talk to it.
"""

from __future__ import annotations

import fcntl
import os
import pwd
from pathlib import Path

import numpy

from wayland_desktop import LIBEXEC, WaylandDesktop

WLR_BACKEND = "org.freedesktop.impl.portal.desktop.wlr"
GTK_BACKEND = "org.freedesktop.impl.portal.desktop.gtk"
# Where the wlroots back end always writes the picture it answers with (its own fixed name, not
# under TMPDIR): the one place of the machine's /tmp the session writes to.
PORTAL_PICTURE = Path("/tmp/out.png")
# Held by the one session of the machine that may use that picture: another test run's session
# waits for it, rather than write, read or delete the same file meanwhile.
PORTAL_PICTURE_LOCK = Path("/tmp/snimar-portal-picture.lock")

# sway as it comes (it tiles windows, but for dialogs and fixed-size ones), except that a
# client's request to activate a window (what the tests' xdotool sends) is granted. The first
# command sway runs writes where its clients find it; the rename makes the file whole when it
# appears.
SWAY_CONFIG = """{outputs}
output * bg {background} fill
focus_on_window_activation focus
{extra}
exec printf 'WAYLAND_DISPLAY=%s\\nDISPLAY=%s\\nSWAYSOCK=%s\\n' "$WAYLAND_DISPLAY" "$DISPLAY" \
"$SWAYSOCK" > {found}.part && mv {found}.part {found}
"""


# The main output, and the second one of a session that has one beside it (sway names its
# headless outputs in the order it makes them).
MAIN_OUTPUT, OTHER_OUTPUT = "HEADLESS-1", "HEADLESS-2"


class WaylandSession(WaylandDesktop):
    """sway's session. What sway spawned, Xwayland and swaybg, is stopped with it (sway leaves
    them running when it ends). The main output has a mode of width × height, shown at ``scale``
    and turned by ``transform`` (sway's degrees, 90 for a quarter turn). With ``left`` (width,
    height), a second output lies left of the main one, which then starts at x = that width;
    with ``right`` (width, height, scale), one lies right of it. Either way Xwayland's first
    RandR monitor, which the program takes for the primary, is still the main output.
    ``screen`` is the main output.

    Without ``xwayland`` sway runs with no X display at all (``display`` is empty); without
    ``portal`` there is no PipeWire and no portal, and the session leaves the portal's picture
    alone. ``config`` are more lines of sway's configuration. With ``invisible_cursor`` every
    cursor of the session, sway's and its clients', is one transparent pixel: once a pointer
    device exists sway draws its cursor into the output's picture, which grim and the program's
    shot then show."""

    NAME = "wayland"
    CURRENT_DESKTOP = "sway"

    def __init__(self, width: int = 1280, height: int = 800, timeout: float = 30,
                 left: tuple[int, int] | None = None, scale: float = 1, transform: int = 0,
                 right: tuple[int, int, float] | None = None, xwayland: bool = True,
                 portal: bool = True, config: str = "", invisible_cursor: bool = False):
        self.left, self.right = left, right
        self.scale, self.transform = scale, transform
        self.xwayland, self.portal, self.config = xwayland, portal, config
        self.invisible_cursor = invisible_cursor
        self._picture_lock = -1
        if portal:
            self._picture_lock = os.open(PORTAL_PICTURE_LOCK,
                                         os.O_RDWR | os.O_CREAT | os.O_CLOEXEC, 0o600)
            fcntl.flock(self._picture_lock, fcntl.LOCK_EX)
        self.swaysock = ""
        super().__init__(width, height, timeout)

    @property
    def pixels(self) -> tuple[int, int]:
        turned = self.transform % 180 == 90
        return (self.height, self.width) if turned else (self.width, self.height)

    @property
    def logical(self) -> tuple[int, int]:
        """The main output's size in the layout, as wlroots works it out (cut to whole
        pixels)."""
        width, height = self.pixels
        return int(width / self.scale), int(height / self.scale)

    def _desktop_env(self) -> dict[str, str]:
        return {"SWAYSOCK": self.swaysock, **self._cursor_env()}

    def _cursor_env(self) -> dict[str, str]:
        """Where sway and libwayland-cursor find the cursor theme: ours alone, when invisible."""
        if not self.invisible_cursor:
            return {}
        return {"XCURSOR_PATH": str(self.folder / "icons"), "XCURSOR_THEME": "default",
                "XCURSOR_SIZE": "24"}

    def _start_desktop(self) -> None:
        self._start_sway()
        if self.portal:
            self._start_portal_services()

    def _start_portal_services(self) -> None:
        # One a crashed run left behind, perhaps another user's, would keep the portal from
        # writing its own.
        PORTAL_PICTURE.unlink(missing_ok=True)
        env = self.env
        self._spawn("pipewire", ["pipewire"], env)
        self._until("pipewire", lambda: (self.runtime / "pipewire-0").exists(),
                    "PipeWire's socket")
        self._start_service("portal-wlr", [str(LIBEXEC / "xdg-desktop-portal-wlr")], WLR_BACKEND)
        self._start_service("portal-gtk", [str(LIBEXEC / "xdg-desktop-portal-gtk")], GTK_BACKEND)
        self.start_portal()

    def _start_sway(self) -> None:
        found = self.runtime / "sway.env"
        config = self.folder / "sway.conf"
        main_x = self.left[0] if self.left else 0
        lines = [f"output {MAIN_OUTPUT} resolution {self.width}x{self.height} position {main_x} 0 "
                 f"scale {self.scale} transform {self.transform}"]
        outputs = [(self.width, self.height)]
        if self.left:
            lines.append(f"output {OTHER_OUTPUT} resolution {self.left[0]}x{self.left[1]} "
                         "position 0 0 scale 1")
            outputs.append(self.left)
        if self.right:
            width, height, scale = self.right
            lines.append(f"output {OTHER_OUTPUT} resolution {width}x{height} "
                         f"position {main_x + self.logical[0]} 0 scale {scale}")
            outputs.append((width, height))
        extra = self.config if self.xwayland else f"xwayland disable\n{self.config}"
        text = SWAY_CONFIG.format(outputs="\n".join(lines), background=self.background_file,
                                  found=found, extra=extra)
        self._readable(config, text)
        if self.invisible_cursor:
            write_invisible_cursors(self.folder / "icons" / "default" / "cursors")
        env = {**self._base_env(), **self._cursor_env(),
               "DBUS_SESSION_BUS_ADDRESS": self.bus_address,
               "WLR_BACKENDS": "headless", "WLR_RENDERER": "pixman",
               "WLR_LIBINPUT_NO_DEVICES": "1", "WLR_HEADLESS_OUTPUTS": str(len(outputs))}
        self._spawn("sway", ["sway", "--config", str(config)], env)
        self._until("sway", found.exists, "sway to start")
        values = dict(line.split("=", 1) for line in found.read_text().splitlines())
        self.wayland_display, self.display = values["WAYLAND_DISPLAY"], values["DISPLAY"]
        self.swaysock = values["SWAYSOCK"]
        self._until("sway", lambda: sorted(self.outputs()) == sorted(outputs),
                    f"sway's outputs at {outputs}")
        if self.xwayland:
            # Xwayland starts on the first connection, and lets in only the user's clients: the
            # tests, as root, look at the program's windows and press keys there.
            self.run("xhost", f"+si:localuser:{pwd.getpwuid(os.getuid()).pw_name}")
        # swaybg paints the background a moment after the output is there, in one go. At a
        # whole scale the output shows the picture pixel for pixel; at another, sway's own
        # scaling of it, which is then what the screen shows where no window is.
        if float(self.scale).is_integer():
            self._until("sway", self._bare, "the background on the screen")
        else:
            (self.background,) = self._until("sway", self._painted,
                                             "the background on the screen")

    def _painted(self) -> tuple[numpy.ndarray] | None:
        """The screen once something is drawn on it: before, it is one colour."""
        screen = self.grim()
        return (screen,) if (screen != screen[0, 0]).any() else None

    # -- looking at it ----------------------------------------------------------------------

    def outputs(self) -> list[tuple[int, int]]:
        import json
        text = self.run("swaymsg", "-r", "-t", "get_outputs", check=False)
        try:
            found = json.loads(text)
        except ValueError:
            return []
        return [(o["current_mode"]["width"], o["current_mode"]["height"]) for o in found
                if o.get("active")]

    def grim(self) -> numpy.ndarray:
        """The main output as the compositor shows it, as an RGB array."""
        from PIL import Image
        path = self.tmp / "grim.png"
        try:
            self.run("grim", "-t", "png", "-o", MAIN_OUTPUT, str(path))
            with Image.open(path) as picture:
                return numpy.asarray(picture.convert("RGB"))
        finally:
            path.unlink(missing_ok=True)

    def screen(self) -> numpy.ndarray:
        return self.grim()

    def portal_pictures(self) -> set[Path]:
        return {PORTAL_PICTURE} if PORTAL_PICTURE.exists() else set()

    # -- stopping ---------------------------------------------------------------------------

    def close(self) -> None:
        started = bool(self.bus_address) and self.portal
        super().close()
        if started:  # the portal may have written its picture
            PORTAL_PICTURE.unlink(missing_ok=True)
        if self._picture_lock >= 0:
            os.close(self._picture_lock)  # the lock goes with it
            self._picture_lock = -1


# The names programs and sway ask a cursor theme for (the X11 core names and the CSS ones).
CURSOR_NAMES = ("left_ptr default pointer hand1 hand2 text xterm watch wait progress "
                "left_side right_side top_side bottom_side top_left_corner top_right_corner "
                "bottom_left_corner bottom_right_corner grab grabbing move crosshair cross "
                "not-allowed help n-resize s-resize e-resize w-resize ne-resize nw-resize "
                "se-resize sw-resize col-resize row-resize all-scroll").split()


def write_invisible_cursors(folder: Path) -> None:
    """A cursor theme's folder whose every cursor is one transparent pixel: one Xcursor file (a
    table of one image chunk: 24 nominal, 1 x 1, hot spot 0 0, ARGB 0) under every name."""
    import struct
    chunk_type, header, chunk_header = 0xFFFD0002, 16, 36
    image = struct.pack("<9I", chunk_header, chunk_type, 24, 1, 1, 1, 0, 0, 0) + bytes(4)
    data = struct.pack("<4sIII", b"Xcur", header, 0x10000, 1) + \
        struct.pack("<III", chunk_type, 24, header + 12) + image
    folder.mkdir(parents=True)
    for name in CURSOR_NAMES:
        (folder / name).write_bytes(data)
    for path in [folder.parent.parent, folder.parent, folder, *folder.iterdir()]:
        path.chmod(0o755 if path.is_dir() else 0o644)
