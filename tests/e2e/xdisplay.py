"""A private X display for the tests (Xvfb with openbox) and its top-level windows, read through
python-xlib; keys and clicks go in as XTEST events through xdotool."""

from __future__ import annotations

import contextlib
import ctypes
import os
import select
import signal
import socket
import subprocess
import tempfile
import time
from dataclasses import dataclass
from pathlib import Path
from typing import Callable, Optional

import numpy
import Xlib.display
import Xlib.error
import Xlib.X
import Xlib.XK
import Xlib.protocol.display
import Xlib.protocol.event
import Xlib.support.unix_connect
import Xlib.Xatom
import Xlib.Xutil

DEFAULT_TIMEOUT = 30.0
POLL = 0.05
# A second press of the same button this soon and this near the first makes a double click, in
# Windows (its default time, and half its 4-pixel box) and in the native build alike. The time
# has 10 ms more for the server's clock, which stamps events in whole ticks.
DOUBLE_CLICK_TIME = 0.51
DOUBLE_CLICK_REACH = 2


class WaitTimeout(AssertionError):
    """A condition did not come true in time."""


def wait_until(condition: Callable[[], object], timeout: float = DEFAULT_TIMEOUT,
               what: str = "a condition", interval: float = POLL):
    """Polls until ``condition`` returns something truthy and returns it; one last look is taken
    after the deadline, so a slow last poll still counts."""
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() >= deadline:
            value = condition()
            if value:
                return value
            raise WaitTimeout(f"timed out after {timeout:.0f} s waiting for {what}")
        time.sleep(interval)


def die_with_parent() -> None:
    """For a helper's preexec_fn: CTest ends a timed-out test with SIGKILL, which no Python
    clean-up survives; the helper then gets SIGTERM instead of living on."""
    ctypes.CDLL(None).prctl(1, int(signal.SIGTERM), 0, 0, 0)  # PR_SET_PDEATHSIG


def stop_process(proc: subprocess.Popen, grace: float = 10.0) -> None:
    """Stops one child by its PID: SIGTERM, SIGKILL after ``grace`` seconds; reaps it."""
    if proc.poll() is None:
        proc.terminate()
        try:
            proc.wait(grace)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait(grace)


def local_socket(dname: str, protocol: Optional[str], host: str, dno: int) -> socket.socket:
    """The socket of a local display as libxcb finds it, and with it the program under test,
    xdotool and the X tools: its abstract name first, the file in /tmp/.X11-unix only where
    there is no such name. Abstract names belong to a network namespace, the files to the whole
    machine: an X server started in a namespace of its own (a run kept offline) picks a number
    free there and takes that number's file from the server holding it here. python-xlib
    prefers the file, and would then talk to another server than the program does."""
    if protocol == "tcp" or (host and host != "unix"):
        return _xlib_socket(dname, protocol, host, dno)
    path = f"/tmp/.X11-unix/X{dno}"
    try:
        try:
            return _unix_socket("\0" + path)
        except (FileNotFoundError, ConnectionRefusedError):  # no server has the abstract name
            return _unix_socket(path)
    except OSError as error:
        raise Xlib.error.DisplayConnectionError(dname, str(error)) from None


def _unix_socket(address: str) -> socket.socket:
    connection = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    try:
        connection.connect(address)
    except OSError:
        connection.close()
        raise
    return connection


_xlib_socket = Xlib.support.unix_connect.get_socket


def connect(name: str) -> Xlib.display.Display:
    """A python-xlib connection to the server the program would reach by that name
    (``local_socket``), with its own table of extension events. python-xlib keeps that table in
    its class, shared by every connection: a second server whose extensions are numbered
    otherwise (one taken away) then clashes with the first."""
    shared = Xlib.protocol.display.Display
    shared.event_classes = Xlib.protocol.event.event_class.copy()
    Xlib.support.unix_connect.get_socket = local_socket
    try:
        connection = Xlib.display.Display(name)
    finally:
        Xlib.support.unix_connect.get_socket = _xlib_socket
    connection.display.event_classes = shared.event_classes
    shared.event_classes = Xlib.protocol.event.event_class.copy()
    return connection


# openbox's stock configuration takes keys the programs under test need (Print and Alt+Print
# run a screenshot tool, Alt+F4 closes the window itself, Alt+Space opens its own menu), and it
# hands focus to Wine's tray window when that appears late, behind the test's back. Ours binds
# no key at all (but Alt+F4 for native programs: on X it is the window manager's, while Wine
# closes its windows itself), keeps click-to-focus, and never focuses the tray on its own.
OPENBOX_CONFIG = """<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <focus><focusNew>yes</focusNew><followMouse>no</followMouse></focus>
  <desktops><number>1</number></desktops>
  <keyboard>{keys}</keyboard>
  <mouse>
    <dragThreshold>1</dragThreshold>
    <doubleClickTime>500</doubleClickTime>
    <context name="Client">
      <mousebind button="Left" action="Press">
        <action name="Focus"/><action name="Raise"/>
      </mousebind>
      <mousebind button="Middle" action="Press">
        <action name="Focus"/><action name="Raise"/>
      </mousebind>
      <mousebind button="Right" action="Press">
        <action name="Focus"/><action name="Raise"/>
      </mousebind>
    </context>
    <context name="Titlebar">
      <mousebind button="Left" action="Press">
        <action name="Focus"/><action name="Raise"/>
      </mousebind>
      <mousebind button="Left" action="Drag"><action name="Move"/></mousebind>
    </context>
  </mouse>
  <applications>
    <application title="Wine System Tray"><focus>no</focus></application>
  </applications>
</openbox_config>
"""
CLOSE_ON_ALT_F4 = '<keybind key="A-F4"><action name="Close"/></keybind>'


@dataclass(frozen=True)
class Geometry:
    """A window's client area in root coordinates."""

    x: int
    y: int
    width: int
    height: int
    viewable: bool


class Screen:
    """What the tests' displays share, whatever their window system: their windows by title,
    clicks that make no double click, and what a program started there needs. A display fills
    in ``clients`` and ``_click``; ``name`` is how its clients find it."""

    name = ""
    # The last press made through ``click``: (x, y on the screen, button, monotonic time).
    _last_press: Optional[tuple[int, int, int, float]] = None

    def close(self) -> None:
        raise NotImplementedError

    def __enter__(self) -> "Screen":
        return self

    def __exit__(self, *exc) -> None:
        self.close()

    def clients(self) -> list["TopLevel"]:
        raise NotImplementedError

    def find_windows(self, title: Optional[str] = None,
                     owner: Optional[Callable[[Optional[int]], bool]] = None) -> list["TopLevel"]:
        return [w for w in self.clients()
                if (title is None or w.title == title) and (owner is None or owner(w.pid))]

    def wait_for_window(self, title: str, timeout: float = DEFAULT_TIMEOUT) -> "TopLevel":
        def shown():
            return next((w for w in self.find_windows(title) if w.viewable()), None)

        return wait_until(shown, timeout, f"window {title!r} on {self.name}")

    def click(self, x: int, y: int, button: int = 1, repeat: int = 1,
              window: Optional["TopLevel"] = None) -> None:
        """Clicks at (x, y) of the screen, or of ``window``'s client area: real input events.

        A click near the last one with the same button waits until the double-click time of
        that one's press has run out: sooner, the program sees the second half of a double
        click, which clicks nothing. The time is counted from when the events are in, by which
        the server has stamped the last press.
        """
        origin = (0, 0)
        if window is not None:
            g = window.geometry()
            if g is None:
                raise WaitTimeout(f"{window} is gone")
            origin = (g.x, g.y)
        at = (origin[0] + x, origin[1] + y)
        last = self._last_press
        reach = self.double_click_reach()
        if last and last[2] == button and all(abs(a - b) <= reach
                                              for a, b in zip(at, last[:2])):
            time.sleep(max(0.0, last[3] + DOUBLE_CLICK_TIME - time.monotonic()))
        self._click(at, (x, y), button, repeat, window)
        self._last_press = (*at, button, time.monotonic())

    def double_click_reach(self) -> float:
        """How near, in the screen's pixels, a press makes a double click with the last one."""
        return DOUBLE_CLICK_REACH

    def _click(self, at: tuple[int, int], place: tuple[int, int], button: int, repeat: int,
               window: Optional["TopLevel"]) -> None:
        """Presses and releases the button ``repeat`` times at ``at`` on the screen (``place``
        of ``window`` when given), 100 ms apart."""
        raise NotImplementedError

    # -- what a program started here needs ------------------------------------------------------

    def program_env(self) -> dict[str, str]:
        """What a program's environment needs to show its windows here."""
        raise NotImplementedError

    def program_popen(self) -> dict[str, object]:
        """Further Popen options of a program started here (another user's)."""
        return {}

    def install(self, exe: Path, locales: Path, locale: str) -> tuple[Path, Path]:
        """The program and its LOCPATH where a program started here reads them."""
        return Path(exe), Path(locales)

    def give(self, path: Path) -> Path:
        """A folder a program started here writes in (its working folder)."""
        return Path(path)


class Display(Screen):
    """Xvfb on a display number it picks itself (-displayfd), openbox on it, and one Xlib
    connection. Everything started here is stopped by PID in ``close``."""

    def __init__(self, width: int = 1280, height: int = 800, depth: int = 24,
                 log_dir: Optional[Path] = None, keyboard: str = "us,ru",
                 attach: Optional[str] = None, server_args: tuple[str, ...] = (),
                 close_on_alt_f4: bool = False):
        """With ``attach`` (":N") it uses a display somebody else runs, and stops nothing.
        ``server_args`` go to Xvfb as well ("-extension", "MIT-SHM" takes an extension away);
        with ``close_on_alt_f4`` openbox closes the active window on Alt+F4."""
        self._procs: list[subprocess.Popen] = []
        self._stack = contextlib.ExitStack()
        self.x: Optional[Xlib.display.Display] = None
        try:
            if attach:
                self._connect(attach)
            else:
                self.width, self.height, self.depth = width, height, depth
                self._start(log_dir, keyboard, server_args, close_on_alt_f4)
        except BaseException:
            self.close()
            raise

    def _connect(self, name: str) -> None:
        self.name = name
        self.x = connect(name)
        screen = self.x.screen()
        self.root = screen.root
        self.width, self.height = screen.width_in_pixels, screen.height_in_pixels
        self.depth = screen.root_depth

    def _log(self, log_dir: Optional[Path], name: str):
        if log_dir is None:
            return subprocess.DEVNULL
        log_dir.mkdir(parents=True, exist_ok=True)
        return self._stack.enter_context(open(log_dir / name, "ab"))

    def _start(self, log_dir: Optional[Path], keyboard: str, server_args: tuple[str, ...],
               close_on_alt_f4: bool) -> None:
        read_end, write_end = os.pipe()
        try:
            xvfb = subprocess.Popen(
                ["Xvfb", "-displayfd", str(write_end), "-screen", "0",
                 f"{self.width}x{self.height}x{self.depth}", "-nolisten", "tcp", "-noreset",
                 *server_args],
                pass_fds=[write_end], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                stderr=self._log(log_dir, "xvfb.log"), start_new_session=True,
                preexec_fn=die_with_parent)
            self._procs.append(xvfb)
            os.close(write_end)
            write_end = -1
            # Xvfb writes the number once it accepts connections.
            text = b""
            deadline = time.monotonic() + DEFAULT_TIMEOUT
            while not text.endswith(b"\n"):
                if not select.select([read_end], [], [], max(deadline - time.monotonic(), 0))[0]:
                    raise WaitTimeout("Xvfb did not report its display")
                chunk = os.read(read_end, 64)
                if not chunk:
                    raise RuntimeError(f"Xvfb ended with {xvfb.wait()} before it was ready")
                text += chunk
        finally:
            os.close(read_end)
            if write_end >= 0:
                os.close(write_end)
        self._connect(f":{int(text)}")

        config = Path(self._stack.enter_context(tempfile.TemporaryDirectory())) / "rc.xml"
        config.write_text(OPENBOX_CONFIG.replace("{keys}",
                                                 CLOSE_ON_ALT_F4 if close_on_alt_f4 else ""))
        openbox = subprocess.Popen(["openbox", "--sm-disable", "--config-file", str(config)],
                                   env=self.env(), stdin=subprocess.DEVNULL,
                                   stdout=subprocess.DEVNULL,
                                   stderr=self._log(log_dir, "openbox.log"),
                                   start_new_session=True, preexec_fn=die_with_parent)
        self._procs.append(openbox)

        def managed() -> bool:
            if openbox.poll() is not None:
                raise RuntimeError(f"openbox ended with {openbox.returncode}")
            return bool(self._ids(self.root, "_NET_SUPPORTING_WM_CHECK"))

        wait_until(managed, DEFAULT_TIMEOUT, f"openbox on {self.name}")
        if keyboard:
            # With the Cyrillic letters in the keymap xdotool types them directly; otherwise it
            # remaps a spare key per letter, and Wine loses some of those.
            self.tool("setxkbmap", "-layout", keyboard)
        self.stop_key_repeat()

    def close(self) -> None:
        if self.x is not None:
            with contextlib.suppress(Exception):
                self.x.close()
            self.x = None
        for proc in reversed(self._procs):  # openbox first, then its display
            stop_process(proc)
        self._procs.clear()
        self._stack.close()

    def stop_server(self) -> None:
        """Stops the X server itself, by its PID, as a crash or a closed session would: every
        client loses its connection. Only a display of its own; ``close`` still tidies up."""
        if not self._procs:
            raise RuntimeError(f"{self.name} is somebody else's display")
        if self.x is not None:
            with contextlib.suppress(Exception):
                self.x.close()
            self.x = None
        stop_process(self._procs[0])

    @property
    def pids(self) -> list[int]:
        return [proc.pid for proc in self._procs]

    def env(self) -> dict[str, str]:
        return dict(os.environ, DISPLAY=self.name)

    def program_env(self) -> dict[str, str]:
        return {"DISPLAY": self.name}

    def tool(self, *cmd: str, timeout: float = 30, check: bool = True) -> bytes:
        """Runs an X tool on this display; its output."""
        return subprocess.run(cmd, env=self.env(), stdin=subprocess.DEVNULL,
                              capture_output=True, timeout=timeout, check=check).stdout

    # -- properties -------------------------------------------------------------------------

    def atom(self, name: str) -> int:
        return self.x.intern_atom(name)

    def _property(self, window, name: str, kind=Xlib.X.AnyPropertyType):
        try:
            prop = window.get_full_property(self.atom(name), kind)
        except Xlib.error.XError:
            return None
        return prop.value if prop is not None else None

    def _ids(self, window, name: str) -> list[int]:
        value = self._property(window, name)
        return [int(v) for v in value] if value is not None else []

    def resources(self) -> Optional[bytes]:
        """The X resources on the root window (RESOURCE_MANAGER, what ``xrdb`` loads), or None
        when there are none."""
        value = self._property(self.root, "RESOURCE_MANAGER", Xlib.Xatom.STRING)
        return bytes(value) if value is not None else None

    def set_resources(self, text: Optional[bytes]) -> None:
        """Replaces the root window's X resources; None removes them."""
        atom = self.atom("RESOURCE_MANAGER")
        if text is None:
            self.root.delete_property(atom)
        else:
            self.root.change_property(atom, Xlib.Xatom.STRING, 8, text)
        self.x.sync()

    def xft_dpi(self) -> Optional[int]:
        """Xft.dpi from the X resources: the dpi native programs lay text out for."""
        for line in (self.resources() or b"").decode("latin-1").splitlines():
            name, _, value = line.partition(":")
            if name.strip() == "Xft.dpi":
                return int(float(value.strip()))
        return None

    def set_xft_dpi(self, dpi: Optional[int]) -> None:
        """Sets Xft.dpi, or removes it (None), keeping the other resources."""
        lines = [line for line in (self.resources() or b"").decode("latin-1").splitlines()
                 if line.partition(":")[0].strip() != "Xft.dpi"]
        if dpi is not None:
            lines.append(f"Xft.dpi:\t{dpi}")
        self.set_resources("".join(f"{line}\n" for line in lines).encode("latin-1")
                           if lines else None)

    def clients(self) -> list["Window"]:
        """Every top-level window openbox manages, in mapping order."""
        return [Window(self, wid) for wid in self._ids(self.root, "_NET_CLIENT_LIST")]

    def popups(self, owner: Callable[[Optional[int]], bool]) -> list["Window"]:
        """Mapped override-redirect windows (menus, tooltips) of an owner: no window manager
        sees them, so they are looked for among the root's children."""
        found = []
        for child in self.root.query_tree().children:
            try:
                attributes = child.get_attributes()
                geometry = child.get_geometry()
            except Xlib.error.XError:
                continue
            if attributes.override_redirect and attributes.map_state == Xlib.X.IsViewable \
                    and (geometry.width > 1 or geometry.height > 1):
                window = Window(self, child.id)
                if owner(window.pid):
                    found.append(window)
        return found

    def active_id(self) -> Optional[int]:
        ids = self._ids(self.root, "_NET_ACTIVE_WINDOW")
        return ids[0] if ids else None

    def focus_id(self) -> Optional[int]:
        """Where XTEST key presses go."""
        focus = self.x.get_input_focus().focus
        return focus.id if hasattr(focus, "id") else None

    def tray(self, timeout: float = DEFAULT_TIMEOUT) -> "Window":
        """Wine's own tray, shown as a small top-level window when no tray host runs."""
        return self.wait_for_window("Wine System Tray", timeout)

    # -- input and pictures -----------------------------------------------------------------

    def xdotool(self, *args: str) -> None:
        self.tool("xdotool", *args)

    def _click(self, at: tuple[int, int], place: tuple[int, int], button: int, repeat: int,
               window: Optional["Window"]) -> None:
        where = ("--window", str(window.wid), *map(str, place)) if window else tuple(map(str, at))
        self.xdotool("mousemove", *where, "click", "--repeat", str(repeat), "--delay", "100",
                     str(button))

    def stop_key_repeat(self) -> None:
        """Turns the server's key repeat off: a key is released when xdotool's second event
        comes, which on a loaded machine can be later than the repeat delay, and each repeat
        reaches a program as another press."""
        self.x.change_keyboard_control(auto_repeat_mode=Xlib.X.AutoRepeatModeOff)
        self.x.sync()

    def presses_while_held(self, key: str, seconds: float) -> int:
        """How many times a key held down for ``seconds`` is pressed, as the X clients see it
        (through a grab of the keyboard, whichever window has the focus)."""
        code = self.x.keysym_to_keycode(Xlib.XK.string_to_keysym(key))

        def down() -> bool:
            return bool(self.x.query_keymap()[code // 8] & (1 << code % 8))

        grabbed = self.root.grab_keyboard(False, Xlib.X.GrabModeAsync, Xlib.X.GrabModeAsync,
                                          Xlib.X.CurrentTime)
        if grabbed != Xlib.X.GrabSuccess:
            raise RuntimeError(f"the keyboard of {self.name} is grabbed elsewhere ({grabbed})")
        try:
            self.xdotool("keydown", key)
            try:
                wait_until(down, what=f"{key} to be down")
                time.sleep(seconds)
            finally:
                self.xdotool("keyup", key)
            # The server has taken the release once the key is up: every event of the key was
            # sent to this connection before that answer.
            wait_until(lambda: not down(), what=f"{key} to be up")
        finally:
            self.x.ungrab_keyboard(Xlib.X.CurrentTime)
            self.x.sync()
        presses = 0
        while self.x.pending_events():
            event = self.x.next_event()
            presses += event.type == Xlib.X.KeyPress and event.detail == code
        return presses

    def key(self, *keys: str) -> None:
        """Presses keys ("F12", "shift+F12", "alt+F4") into the focused window: XTEST events,
        which Wine accepts; ``xdotool key --window`` sends synthetic ones that Wine ignores."""
        self.xdotool("key", "--delay", "30", *keys)

    def grab(self, x: int = 0, y: int = 0, width: Optional[int] = None,
             height: Optional[int] = None) -> numpy.ndarray:
        """A part of the screen (default all of it) as an RGB array (rows, columns, 3)."""
        width = self.width if width is None else width
        height = self.height if height is None else height
        image = self.root.get_image(x, y, width, height, Xlib.X.ZPixmap, 0xFFFFFFFF)
        pixels = numpy.frombuffer(image.data, numpy.uint8).reshape(height, width, 4)
        return numpy.ascontiguousarray(pixels[:, :, 2::-1])  # BGRX in memory

    @contextlib.contextmanager
    def pictured_root(self, pixels: numpy.ndarray):
        """An RGB array of the screen's size as the root window's background (depth 24)."""
        height, width, _ = pixels.shape
        bgrx = numpy.zeros((height, width, 4), numpy.uint8)
        bgrx[..., :3] = pixels[..., ::-1]
        pixmap = self.root.create_pixmap(width, height, self.depth)
        gc = pixmap.create_gc()
        # In strips: a core request holds at most 256 KiB.
        rows = max(1, (1 << 18) // (4 * width) - 1)
        for top in range(0, height, rows):
            strip = bgrx[top:top + rows]
            pixmap.put_image(gc, 0, top, width, len(strip), Xlib.X.ZPixmap, self.depth, 0,
                             strip.tobytes())
        self.root.change_attributes(background_pixmap=pixmap)
        self.root.clear_area()
        gc.free()
        pixmap.free()  # the root keeps its background
        self.x.sync()
        try:
            yield
        finally:
            self.tool("xsetroot", "-solid", "black", check=False)

    def define_monitor(self, name: str, x: int, y: int, width: int, height: int,
                       primary: bool = False) -> None:
        """A RandR monitor on no output, as a desktop defines one for a panel driven through two
        outputs or for a part of one (``xrandr --setmonitor``). It lasts as long as the server
        (Xvfb runs with -noreset): for a display of the test's own."""
        size = f"{width}/{width * 254 // 960}x{height}/{height * 254 // 960}"
        self.tool("xrandr", "--setmonitor", ("*" if primary else "") + name,
                  f"{size}+{x}+{y}", "none")

    @contextlib.contextmanager
    def patterned_root(self):
        """A fine two-colour grid on the root window: unlike the program's black window, and any
        shift or scaling of a screen copy shows."""
        self.tool("xsetroot", "-mod", "7", "5", "-fg", "#ff8000", "-bg", "#208040")
        try:
            yield
        finally:
            self.tool("xsetroot", "-solid", "black", check=False)


class TopLevel:
    """What the tests' top-level windows share, whatever their window system: waiting for them
    to show, hide, move or keep the focus, and keys, clicks and pictures in their client area.
    A window fills in ``geometry``, ``has_focus`` and ``activate``; ``display`` is its
    ``Screen``."""

    display: Screen

    def geometry(self) -> Optional[Geometry]:
        """The client area on the screen; None once the window is gone."""
        raise NotImplementedError

    def has_focus(self) -> bool:
        raise NotImplementedError

    def activate(self, timeout: float = DEFAULT_TIMEOUT, settle: float = 0.2) -> "TopLevel":
        """Brings the window to the front until it keeps the keyboard's focus."""
        raise NotImplementedError

    def viewable(self) -> bool:
        geometry = self.geometry()
        return geometry is not None and geometry.viewable

    def wait_viewable(self, timeout: float = DEFAULT_TIMEOUT) -> "TopLevel":
        wait_until(self.viewable, timeout, f"{self} to be shown")
        return self

    def wait_hidden(self, timeout: float = DEFAULT_TIMEOUT) -> None:
        wait_until(lambda: not self.viewable(), timeout, f"{self} to be hidden")

    def wait_geometry(self, predicate: Callable[[Geometry], bool],
                      timeout: float = DEFAULT_TIMEOUT) -> Geometry:
        """Wine moves and resizes asynchronously: polls until ``predicate`` holds."""
        def check():
            geometry = self.geometry()
            return geometry if geometry is not None and predicate(geometry) else None

        return wait_until(check, timeout, f"{self} geometry")

    def stays_viewable(self, seconds: float) -> bool:
        """Mapped at every poll for ``seconds``: a brief hide shows too."""
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            if not self.viewable():
                return False
            time.sleep(POLL)
        return True

    def focus_by_click(self, x: int, y: int, timeout: float = DEFAULT_TIMEOUT) -> None:
        """Clicks a spot that does nothing until the window keeps the focus.

        ``activate`` is not enough once a second window of the program has appeared: openbox
        may still call the first one active while Wine already routes the keyboard to the new
        one; only a real click makes both agree again. The first click is made even if X
        already calls the window focused, since Wine may not agree.
        """
        self.click(x, y)
        self._hold_focus(lambda: self.click(x, y), 0.3, 1.0, timeout, asked=True)

    def _hold_focus(self, ask: Callable[[], None], settle: float, every: float, timeout: float,
                    asked: bool = False) -> None:
        last_ask = time.monotonic() if asked else 0.0
        since: list[Optional[float]] = [None]

        def held() -> bool:
            nonlocal last_ask
            now = time.monotonic()
            if self.has_focus():
                since[0] = since[0] or now
                return now - since[0] >= settle
            since[0] = None
            if now - last_ask >= every:
                last_ask = now
                ask()
            return False

        wait_until(held, timeout, f"{self} to keep the focus")

    def key(self, *keys: str) -> None:
        """Activates the window, then presses the keys."""
        self.activate()
        self.display.key(*keys)

    def click(self, x: int, y: int, button: int = 1, repeat: int = 1) -> None:
        """Clicks at (x, y) of the client area, no activation needed (``Display.click``)."""
        self.display.click(x, y, button, repeat, window=self)

    def grab(self) -> numpy.ndarray:
        """The client area as the screen shows it."""
        g = self.geometry()
        if g is None:
            raise WaitTimeout(f"{self} is gone")
        return self.display.grab(g.x, g.y, g.width, g.height)


class Window(TopLevel):
    """One top-level X window: under openbox, the client area of a Wine top-level window."""

    def __init__(self, display: Display, wid: int):
        self.display = display
        self.wid = wid
        self.xwin = display.x.create_resource_object("window", wid)

    def __repr__(self) -> str:
        return f"Window({self.wid:#x})"

    def __eq__(self, other: object) -> bool:
        return isinstance(other, Window) and other.wid == self.wid

    def __hash__(self) -> int:
        return self.wid

    @property
    def title(self) -> Optional[str]:
        value = self.display._property(self.xwin, "_NET_WM_NAME")
        return value.decode("utf-8", "replace") if isinstance(value, bytes) else None

    @property
    def pid(self) -> Optional[int]:
        ids = self.display._ids(self.xwin, "_NET_WM_PID")
        return ids[0] if ids else None

    def types(self) -> list[str]:
        """Its _NET_WM_WINDOW_TYPE names ("_NET_WM_WINDOW_TYPE_DIALOG")."""
        return [self.display.x.get_atom_name(atom)
                for atom in self.display._ids(self.xwin, "_NET_WM_WINDOW_TYPE")]

    def states(self) -> list[str]:
        """Its _NET_WM_STATE names ("_NET_WM_STATE_HIDDEN")."""
        return [self.display.x.get_atom_name(atom)
                for atom in self.display._ids(self.xwin, "_NET_WM_STATE")]

    def transient_for(self) -> Optional[int]:
        """The id of the window it is transient for (WM_TRANSIENT_FOR), if any."""
        ids = self.display._ids(self.xwin, "WM_TRANSIENT_FOR")
        return ids[0] if ids else None

    def exists(self) -> bool:
        return self.wid in {w.wid for w in self.display.clients()}

    def geometry(self) -> Optional[Geometry]:
        """None once the window is gone."""
        try:
            size = self.xwin.get_geometry()
            place = self.display.root.translate_coords(self.xwin, 0, 0)
            state = self.xwin.get_attributes().map_state
        except Xlib.error.XError:
            return None
        return Geometry(place.x, place.y, size.width, size.height, state == Xlib.X.IsViewable)

    def iconic(self) -> bool:
        """Minimised, as the window manager says in WM_STATE."""
        state = self.display._ids(self.xwin, "WM_STATE")
        return bool(state) and state[0] == Xlib.Xutil.IconicState

    def frame(self) -> tuple[int, int, int, int]:
        """The window with the window manager's frame: (left, top, right, bottom) on the root."""
        g = self.geometry()
        left, right, top, bottom = (self.display._ids(self.xwin, "_NET_FRAME_EXTENTS")
                                    or [0, 0, 0, 0])
        return g.x - left, g.y - top, g.x + g.width + right, g.y + g.height + bottom

    def has_focus(self) -> bool:
        return self.display.active_id() == self.wid and self.display.focus_id() == self.wid

    def activate(self, timeout: float = DEFAULT_TIMEOUT, settle: float = 0.2) -> "Window":
        """Asks openbox to activate the window until it keeps the focus.

        The window manager's active window and the X input focus can disagree for a moment when
        another window maps meanwhile, so both are checked, and the focus must then hold for
        ``settle`` seconds: a window another program has just shown takes the focus a little
        after it is mapped. No ``--sync``: it waits forever when the window manager declines. The
        request is repeated: one that arrives while Wine is still mapping the window is dropped.
        """
        # Unchecked: a refused or early request fails now and then; the wait is the guard.
        self._hold_focus(lambda: self.display.tool("xdotool", "windowactivate", str(self.wid),
                                                   check=False), settle, 0.5, timeout)
        return self

    def type_text(self, text: str) -> None:
        self.activate()
        self.display.xdotool("type", "--delay", "30", "--", text)

    def move(self, x: int, y: int) -> None:
        self.display.xdotool("windowmove", str(self.wid), str(x), str(y))

