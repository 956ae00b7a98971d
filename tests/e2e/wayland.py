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
    ``screen`` is the main output."""

    NAME = "wayland"
    CURRENT_DESKTOP = "sway"

    def __init__(self, width: int = 1280, height: int = 800, timeout: float = 30,
                 left: tuple[int, int] | None = None, scale: float = 1, transform: int = 0,
                 right: tuple[int, int, float] | None = None):
        self.left, self.right = left, right
        self.scale, self.transform = scale, transform
        self._picture_lock = os.open(PORTAL_PICTURE_LOCK, os.O_RDWR | os.O_CREAT | os.O_CLOEXEC,
                                     0o600)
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
        return {"SWAYSOCK": self.swaysock}

    def _start_desktop(self) -> None:
        # One a crashed run left behind, perhaps another user's, would keep the portal from
        # writing its own.
        PORTAL_PICTURE.unlink(missing_ok=True)
        self._start_sway()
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
        text = SWAY_CONFIG.format(outputs="\n".join(lines), background=self.background_file,
                                  found=found)
        self._readable(config, text)
        env = {**self._base_env(), "DBUS_SESSION_BUS_ADDRESS": self.bus_address,
               "WLR_BACKENDS": "headless", "WLR_RENDERER": "pixman",
               "WLR_LIBINPUT_NO_DEVICES": "1", "WLR_HEADLESS_OUTPUTS": str(len(outputs))}
        self._spawn("sway", ["sway", "--config", str(config)], env)
        self._until("sway", found.exists, "sway to start")
        values = dict(line.split("=", 1) for line in found.read_text().splitlines())
        self.wayland_display, self.display = values["WAYLAND_DISPLAY"], values["DISPLAY"]
        self.swaysock = values["SWAYSOCK"]
        self._until("sway", lambda: sorted(self.outputs()) == sorted(outputs),
                    f"sway's outputs at {outputs}")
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
        started = bool(self.bus_address)
        super().close()
        if started:  # the portal may have written its picture
            PORTAL_PICTURE.unlink(missing_ok=True)
        if self._picture_lock >= 0:
            os.close(self._picture_lock)  # the lock goes with it
            self._picture_lock = -1
