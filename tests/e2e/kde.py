"""A headless KDE Plasma desktop for the tests: KWin on a virtual output of a known size with its
Xwayland, a known picture as the desktop, and the desktop portal with its KDE back end, so that
org.freedesktop.portal.Screenshot answers as on Plasma; the rest as every test desktop has it
(wayland_desktop.py): all of it runs as an unprivileged user, and so must the programs that talk
to it.

Run as a script by that user, it is also the session's own helpers:

    python3 kde.py desktop PICTURE   ->  shows PICTURE as the desktop until ended
    python3 kde.py screen PATH       ->  writes KWin's own picture of the screen (numpy's .npy)
"""

from __future__ import annotations

import contextlib
import math
import os
import pwd
import shutil
import subprocess
import sys
from pathlib import Path
from typing import Iterator

import numpy

from wayland_desktop import WaylandDesktop

TOP = Path(__file__).resolve().parents[2]

KDE_BACKEND = "org.freedesktop.impl.portal.desktop.kde"
KWIN_SCREENSHOT = "org.kde.KWin.ScreenShot2"
# What the KDE back end needs of plasma-workspace, unpacked by scripts/install-deps.
PLASMA_QML = TOP / "build/deps/plasma-workspace-qml"
# KWin draws the pointer into every picture of the screen: nothing in the tests moves it from
# where it starts, the output's centre, and its arrow, with its shadow, stays inside this many
# pixels from there at scale 1 (the default cursor size is 24).
CURSOR_REACH = 48
# KWin offers its fake input device only to clients whose desktop entry asks for it, as Plasma's
# own remote-input tools ask; the tests' keyboard (``keyboard``) is such a client, run from here
# in the session's folder.
INPUT_TOOL = "bin/input"
INPUT_ENTRY = """[Desktop Entry]
Type=Application
Name=The tests' keyboard
NoDisplay=true
Exec={tool}
X-KDE-Wayland-Interfaces=org_kde_kwin_fake_input
"""

# The first program KWin starts writes where the session's clients find it; the rename makes the
# file whole when it appears. KWin takes the program's path alone, no arguments.
FOUND_SCRIPT = """#!/bin/sh
printf 'WAYLAND_DISPLAY=%s\\nDISPLAY=%s\\nXAUTHORITY=%s\\n' "$WAYLAND_DISPLAY" "$DISPLAY" \\
"$XAUTHORITY" > {found}.part && mv {found}.part {found}
"""


class InputTool:
    """The tests' input tool (tools/WaylandInput.c), one device of KWin's for as long as it
    runs: it answers each command once KWin has handled it."""

    def __init__(self, proc: subprocess.Popen):
        self.proc = proc

    def command(self, line: str) -> None:
        self.proc.stdin.write(f"{line}\n".encode())
        self.proc.stdin.flush()
        answer = self.proc.stdout.readline().decode().strip()
        if answer != "ok":
            raise RuntimeError(f"the input tool answered {line!r} with {answer!r}")

    def press(self, *keys: str) -> None:
        for key in keys:
            self.command(f"key {key} 1")
            self.command(f"key {key} 0")


class KdeSession(WaylandDesktop):
    """KWin, its Xwayland and the portals. The user's HOME is the session's own, with
    ~/Pictures, where the KDE portal writes its pictures. ``width`` and ``height`` are the
    output's mode; with a ``scale`` (1.5), KWin shows it at that scale, its logical size the mode
    divided by it, and offers its clients the fractional scale. Xwayland is then told to scale
    nothing, as Plasma's "scaled by the applications themselves": X clients see the output in its
    own pixels, and the desktop's picture is shown pixel for pixel."""

    NAME = "kde"
    CURRENT_DESKTOP = "KDE"

    def __init__(self, width: int = 1280, height: int = 800, timeout: float = 30,
                 scale: float = 1):
        if not (width / scale).is_integer() or not (height / scale).is_integer():
            raise ValueError(f"{width} x {height} at {scale} has no whole logical size")
        self.scale = scale
        self.xauthority = ""
        super().__init__(width, height, timeout)

    def _desktop_env(self) -> dict[str, str]:
        return {"XAUTHORITY": self.xauthority} if self.xauthority else {}

    @property
    def pictures(self) -> Path:
        return self.home / "Pictures"

    def _start_desktop(self) -> None:
        if not PLASMA_QML.is_dir():
            raise RuntimeError(f"{PLASMA_QML} is missing: run scripts/install-deps test")
        self.pictures.mkdir()
        self.give(self.pictures)
        self._configure()
        self._start_kwin()
        self._show_desktop()
        # The back end, started here rather than by the bus, gets the session's display and the
        # QML it builds its dialogs from, even for a call that shows none; without that QML it
        # crashes and the call fails.
        qml = self.folder / "qml"
        shutil.copytree(PLASMA_QML, qml)
        for path in [qml, *qml.rglob("*")]:
            path.chmod(0o755 if path.is_dir() else 0o644)
        self._start_service("portal-kde", [kde_backend()], KDE_BACKEND,
                            {**self.env, "QML2_IMPORT_PATH": str(qml),
                             "QT_QPA_PLATFORM": "wayland"})
        self.start_portal()

    def _user_file(self, relative: str, text: str) -> None:
        """A file of the user's under HOME, with the folders it is in."""
        path = self.home / relative
        for folder in reversed(path.relative_to(self.home).parents[:-1]):
            (self.home / folder).mkdir(exist_ok=True)
            self.give(self.home / folder)
        self._readable(path, text)
        self.give(path)

    def _configure(self) -> None:
        """What KWin reads at its start: the Xwayland scale (above); no animations, so that a
        window is whole in the first picture that shows it (as GNOME's settings here have it);
        and the tests' keyboard's desktop entry, which KWin looks up when that client binds its
        globals."""
        self._user_file(".config/kwinrc", f"[Xwayland]\nScale={self.scale}\n")
        self._user_file(".config/kdeglobals", "[KDE]\nAnimationDurationFactor=0\n")
        self._user_file(".local/share/applications/snimar-tests-input.desktop",
                        INPUT_ENTRY.format(tool=self.folder / INPUT_TOOL))

    def _start_kwin(self) -> None:
        found = self.runtime / "kwin.env"
        script = self.folder / "found.sh"
        self._readable(script, FOUND_SCRIPT.format(found=found))
        script.chmod(0o755)
        # The installed binary carries a file capability (cap_sys_resource) that a process here
        # may not take: exec fails with EPERM. A copy has none.
        kwin = self.folder / "kwin_wayland"
        shutil.copyfile(shutil.which("kwin_wayland") or "/usr/bin/kwin_wayland", kwin)
        kwin.chmod(0o755)
        env = {**self._base_env(), "DBUS_SESSION_BUS_ADDRESS": self.bus_address,
               # screen() asks KWin itself for the picture, which only the portal may otherwise.
               "KWIN_SCREENSHOT_NO_PERMISSION_CHECKS": "1"}
        self._spawn("kwin", [str(kwin), "--virtual", "--width", str(int(self.width / self.scale)),
                             "--height", str(int(self.height / self.scale)), "--scale",
                             str(self.scale), "--xwayland", "--no-lockscreen", "--no-kactivities",
                             str(script)], env)
        self._until("kwin", found.exists, "KWin to start")
        values = dict(line.split("=", 1) for line in found.read_text().splitlines())
        self.wayland_display, self.display = values["WAYLAND_DISPLAY"], values["DISPLAY"]
        self.xauthority = values["XAUTHORITY"]
        # Xwayland lets in only the user's clients: the tests, as root, look at the program's
        # windows and press keys there.
        self.run("xhost", f"+si:localuser:{pwd.getpwuid(os.getuid()).pw_name}")

    def _show_desktop(self) -> None:
        """Bare KWin draws no wallpaper: a window marked as the desktop shows the known picture,
        below every other."""
        desktop = self._spawn("desktop", ["/usr/bin/python3", str(self.scripts / "kde.py"),
                                          "desktop", str(self.background_file)], self.env,
                              stdout=subprocess.PIPE)
        # It says when KWin has mapped it: a picture of the screen before that is wasted.
        if desktop.stdout.readline() != b"mapped\n":
            raise RuntimeError(f"the desktop window ended with {desktop.wait()}: "
                               f"{self.log('desktop')}")
        self._until("desktop", self._bare, "the desktop picture on the screen")

    @contextlib.contextmanager
    def keyboard(self, input_tool: Path) -> Iterator[InputTool]:
        """A keyboard of KWin's fake input, made by the tests' input tool, for as long as the
        block lasts. KWin's seat offers its clients a keyboard from the start, whatever devices
        feed it: the program may start before or after."""
        installed = self.folder / INPUT_TOOL
        if not installed.exists():
            installed.parent.mkdir(exist_ok=True)
            installed.parent.chmod(0o755)
            shutil.copy2(input_tool, installed)
            installed.chmod(0o755)
        proc = subprocess.Popen([str(installed)], env=self.env, cwd=self.home,
                                stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE, **self.as_user())
        from xdisplay import stop_process
        try:
            ready = proc.stdout.readline().decode().strip()
            if ready != "ready":
                stop_process(proc)
                raise RuntimeError(f"the input tool did not start ({ready!r}): "
                                   f"{proc.stderr.read().decode()}")
            yield InputTool(proc)
        finally:
            proc.stdin.close()  # its end of input: it ends by itself
            stop_process(proc)
            proc.stdout.close()
            proc.stderr.close()

    # -- looking at it ----------------------------------------------------------------------

    def screen(self) -> numpy.ndarray:
        """The whole output as KWin shows it (pointer included, as in the portal's picture), as
        an RGB array."""
        path = self.tmp / "screen.npy"
        try:
            self.run("/usr/bin/python3", str(self.scripts / "kde.py"), "screen", str(path))
            return numpy.load(path)
        finally:
            path.unlink(missing_ok=True)

    def differing(self, picture: numpy.ndarray, screen: numpy.ndarray) -> int:
        """Pixels that differ, but for the square around the pointer, where KWin draws it."""
        changed = (picture[..., :3] != screen[..., :3]).any(axis=2)
        x, y, reach = self.width // 2, self.height // 2, math.ceil(CURSOR_REACH * self.scale)
        changed[max(y - reach, 0):y + reach, max(x - reach, 0):x + reach] = False
        return int(numpy.count_nonzero(changed))

    def portal_pictures(self) -> set[Path]:
        """The pictures the KDE portal has written (Screenshot_<date>_<time>.png)."""
        return set(self.pictures.glob("Screenshot_*.png")) if self.pictures.is_dir() else set()

    # -- stopping ---------------------------------------------------------------------------

    def close(self) -> None:
        kwin = self._procs.get("kwin")
        super().close()  # the portals, the desktop window, then KWin with its Xwayland
        if kwin is not None:
            self._remove_x_lock(kwin.pid)

    def _remove_x_lock(self, kwin: int) -> None:
        """KWin holds the X display's lock and sockets for its Xwayland and removes them when it
        ends; killed, it leaves them, and the display's number taken for good."""
        if not self.display:
            return
        number = self.display.lstrip(":")
        lock = Path(f"/tmp/.X{number}-lock")
        try:
            holder = int(lock.read_text().strip())
        except (OSError, ValueError):
            return
        if holder == kwin:
            lock.unlink(missing_ok=True)
            Path(f"/tmp/.X11-unix/X{number}").unlink(missing_ok=True)


def kde_backend() -> str:
    """The KDE back end's program, as its D-Bus service names it (under the multiarch libexec)."""
    service = Path(f"/usr/share/dbus-1/services/{KDE_BACKEND}.service")
    for line in service.read_text().splitlines():
        if line.startswith("Exec="):
            return line[len("Exec="):].strip()
    raise RuntimeError(f"{service} names no program")


# -- run by the session's user ----------------------------------------------------------------


def show_desktop(picture_path: str) -> None:
    """A window over the whole screen, typed as the desktop, whose background is the picture:
    the X server draws it, so the process only has to stay."""
    import Xlib.X
    import Xlib.Xatom
    from PIL import Image

    from xdisplay import connect  # KWin's Xwayland as the program finds it
    x = connect(os.environ["DISPLAY"])
    screen = x.screen()
    with Image.open(picture_path) as opened:
        picture = opened.convert("RGB")
    width, height = picture.size
    # Depth 24 TrueColor keeps pixels as BGRX in memory.
    pixels = numpy.zeros((height, width, 4), numpy.uint8)
    pixels[..., :3] = numpy.asarray(picture)[..., ::-1]
    pixmap = screen.root.create_pixmap(width, height, screen.root_depth)
    gc = pixmap.create_gc()
    rows = max(1, 200_000 // (width * 4))  # each request within the core protocol's limit
    for top in range(0, height, rows):
        strip = pixels[top:top + rows]
        pixmap.put_image(gc, 0, top, width, strip.shape[0], Xlib.X.ZPixmap, screen.root_depth, 0,
                         strip.tobytes())
    window = screen.root.create_window(0, 0, width, height, 0, screen.root_depth,
                                       background_pixmap=pixmap,
                                       event_mask=Xlib.X.StructureNotifyMask)
    window.set_wm_name("desktop")
    window.change_property(x.intern_atom("_NET_WM_WINDOW_TYPE"), Xlib.Xatom.ATOM, 32,
                           [x.intern_atom("_NET_WM_WINDOW_TYPE_DESKTOP")])
    window.map()
    x.flush()
    while x.next_event().type != Xlib.X.MapNotify:
        pass
    print("mapped", flush=True)
    while True:
        x.next_event()


def save_screen(path: str) -> None:
    """KWin's picture of its whole workspace through its ScreenShot2 interface, which writes the
    raw pixels into a pipe."""
    import threading

    import dbus

    bus = dbus.SessionBus()
    kwin = bus.get_object("org.kde.KWin", "/org/kde/KWin/ScreenShot2")
    reading, writing = os.pipe()
    data = bytearray()

    def read_all():
        with os.fdopen(reading, "rb") as pipe:
            data.extend(pipe.read())

    # Read while KWin writes: the picture is larger than a pipe holds.
    reader = threading.Thread(target=read_all)
    reader.start()
    try:
        results = kwin.CaptureWorkspace({"include-cursor": True, "native-resolution": True},
                                        dbus.types.UnixFd(writing),
                                        dbus_interface=KWIN_SCREENSHOT)
    finally:
        os.close(writing)
        reader.join()
    width, height, stride, kind = (int(results[k]) for k in ("width", "height", "stride",
                                                             "format"))
    # QImage's RGB32, ARGB32 and ARGB32_Premultiplied (opaque on the screen): BGRA in memory on
    # a little-endian machine.
    if kind not in (4, 5, 6):
        raise SystemExit(f"KWin's picture is in QImage format {kind}")
    rows = numpy.frombuffer(bytes(data), numpy.uint8)[:stride * height].reshape(height, stride)
    pixels = rows[:, :width * 4].reshape(height, width, 4)[..., 2::-1]
    numpy.save(path, numpy.ascontiguousarray(pixels))


if __name__ == "__main__":
    if len(sys.argv) == 3 and sys.argv[1] == "desktop":
        show_desktop(sys.argv[2])
    elif len(sys.argv) == 3 and sys.argv[1] == "screen":
        save_screen(sys.argv[2])
    else:
        sys.exit(f"usage: {sys.argv[0]} desktop PICTURE | screen PATH")
