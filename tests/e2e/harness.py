"""End-to-end harness: drives the Windows build under Wine on a private Xvfb display.

Three pieces, each usable alone:

* ``Session``    - an Xvfb display with openbox on it (or the display a parent run exported).
* ``WinePrefix`` - a Wine prefix, its persistent server, generated locales and registry helpers.
* ``App``        - one program started with ``wine``: its windows, keys, clicks, exit code.

Every wait polls the condition itself with a generous time-out: on a shared machine a Wine start
takes anything from 0.1 s to 3 s. Every process the harness starts is stopped by its PID.

Standard library only.
"""

from __future__ import annotations

import contextlib
import ctypes
import json
import os
import re
import signal
import subprocess
import tempfile
import time
import unittest
import uuid
from dataclasses import dataclass
from pathlib import Path
from typing import Callable, Iterable, Iterator, Optional, Union

# Exported by session.py so that tests it runs can share its display, prefix and locales.
ENV_DISPLAY = "SNIMAR_DISPLAY"
ENV_WINEPREFIX = "SNIMAR_WINEPREFIX"
ENV_LOCPATH = "SNIMAR_LOCPATH"

DEFAULT_TIMEOUT = 30.0
POLL_INTERVAL = 0.05

# Keeps Wine from offering to download Mono and Gecko, and keeps its logs quiet.
WINE_BASE_ENV = {"WINEDEBUG": "-all", "WINEDLLOVERRIDES": "mscoree,mshtml="}

# X tools print UTF-8 only under a UTF-8 locale; the built-in C.UTF-8 needs no generated files.
_X_TOOL_LOCALE = "C.UTF-8"

TitleMatch = Union[str, "re.Pattern[str]", Callable[[str], bool]]


class HarnessError(Exception):
    """A set-up step failed or the program did not behave as the test expected."""


class WaitTimeout(HarnessError):
    """A polled condition did not come true in time."""


def wait_until(condition: Callable[[], object], timeout: float = DEFAULT_TIMEOUT,
               what: str = "condition", interval: float = POLL_INTERVAL) -> object:
    """Polls ``condition`` until it returns a truthy value, and returns that value.

    The condition is evaluated once more after the deadline, so a slow last poll still counts.
    """
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() >= deadline:
            value = condition()
            if value:
                return value
            raise WaitTimeout(f"timed out after {timeout:.1f} s waiting for {what}")
        time.sleep(interval)


def run(cmd: list[str], env: Optional[dict[str, str]] = None, timeout: float = DEFAULT_TIMEOUT,
        check: bool = True, cwd: Optional[str] = None,
        input_bytes: Optional[bytes] = None) -> subprocess.CompletedProcess:
    """Runs a helper command to completion with a time-out; output is kept as bytes.

    Output goes through temporary files, not pipes: ``wineserver -p`` and the Wine services a
    ``wine`` command starts outlive it and inherit its descriptors, so reading a pipe to its end
    would wait for them.
    """
    with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
        try:
            completed = subprocess.run(
                cmd, env=env, cwd=cwd, input=input_bytes,
                stdin=None if input_bytes is not None else subprocess.DEVNULL,
                stdout=out, stderr=err, timeout=timeout)
        except subprocess.TimeoutExpired as error:
            raise WaitTimeout(f"{cmd[0]} did not finish in {timeout:.1f} s: {cmd}") from error
        out.seek(0)
        err.seek(0)
        result = subprocess.CompletedProcess(cmd, completed.returncode, out.read(), err.read())
    if check and result.returncode != 0:
        raise HarnessError(f"{cmd} failed with {result.returncode}: "
                           f"{result.stderr.decode('utf-8', 'replace').strip()}")
    return result


def _set_parent_death_signal() -> None:
    """Makes a helper (Xvfb, openbox) die with the harness even if the harness is SIGKILLed.

    CTest kills a timed-out test with SIGKILL, which no Python cleanup survives. The signal is
    tied to the thread that forks, so start helpers from the thread that outlives them.
    """
    try:
        libc = ctypes.CDLL(None, use_errno=True)
        pr_set_pdeathsig = 1
        libc.prctl(pr_set_pdeathsig, int(signal.SIGTERM), 0, 0, 0)
    except (OSError, AttributeError):
        pass


def _stop_process(proc: subprocess.Popen, grace: float = 5.0) -> None:
    """Stops one child by its PID: SIGTERM, then SIGKILL after ``grace`` seconds; reaps it."""
    if proc.poll() is not None:
        return
    with contextlib.suppress(ProcessLookupError):
        proc.send_signal(signal.SIGTERM)
    try:
        proc.wait(timeout=grace)
    except subprocess.TimeoutExpired:
        with contextlib.suppress(ProcessLookupError):
            proc.kill()
        proc.wait(timeout=grace)


@contextlib.contextmanager
def _signals_blocked() -> Iterator[None]:
    """Defers SIGINT/SIGTERM so that a second Ctrl-C cannot cut a cleanup in half."""
    signals = {signal.SIGINT, signal.SIGTERM}
    old = signal.pthread_sigmask(signal.SIG_BLOCK, signals)
    try:
        yield
    finally:
        signal.pthread_sigmask(signal.SIG_SETMASK, old)


class Terminated(KeyboardInterrupt):
    """Raised in the main thread on SIGTERM so that every ``with`` block cleans up."""


@contextlib.contextmanager
def terminate_raises() -> Iterator[None]:
    """Turns SIGTERM into an exception for the duration of the block (main thread only)."""
    try:
        previous = signal.getsignal(signal.SIGTERM)
    except ValueError:
        previous = None

    def handler(signum, _frame):
        raise Terminated(f"signal {signum}")

    installed = False
    try:
        signal.signal(signal.SIGTERM, handler)
        installed = True
    except ValueError:  # not the main thread: the caller has to clean up itself
        pass
    try:
        yield
    finally:
        if installed:
            signal.signal(signal.SIGTERM, previous if previous is not None else signal.SIG_DFL)


# --------------------------------------------------------------------------------------------
# Images
# --------------------------------------------------------------------------------------------


@dataclass
class Image:
    """An RGB picture held in memory (8 bits per channel, rows top-down)."""

    width: int
    height: int
    rgb: bytes

    def pixel(self, x: int, y: int) -> tuple[int, int, int]:
        if not (0 <= x < self.width and 0 <= y < self.height):
            raise IndexError(f"pixel ({x}, {y}) outside {self.width}x{self.height}")
        offset = (y * self.width + x) * 3
        return self.rgb[offset], self.rgb[offset + 1], self.rgb[offset + 2]

    def crop(self, x: int, y: int, width: int, height: int) -> "Image":
        if x < 0 or y < 0 or x + width > self.width or y + height > self.height:
            raise IndexError(f"{width}x{height}+{x}+{y} outside {self.width}x{self.height}")
        rows = []
        for row in range(y, y + height):
            start = (row * self.width + x) * 3
            rows.append(self.rgb[start:start + width * 3])
        return Image(width, height, b"".join(rows))

    @staticmethod
    def from_ppm(data: bytes) -> "Image":
        """Parses a binary PPM (P6, maxval 255) as ImageMagick writes it."""
        fields: list[bytes] = []
        pos = 0
        while len(fields) < 4:
            while data[pos:pos + 1].isspace():
                pos += 1
            if data[pos:pos + 1] == b"#":
                pos = data.index(b"\n", pos) + 1
                continue
            end = pos
            while not data[end:end + 1].isspace():
                end += 1
            fields.append(data[pos:end])
            pos = end
        if fields[0] != b"P6" or fields[3] != b"255":
            raise HarnessError(f"unexpected picture header {fields}")
        width, height = int(fields[1]), int(fields[2])
        pixels = data[pos + 1:pos + 1 + width * height * 3]
        if len(pixels) != width * height * 3:
            raise HarnessError("truncated picture data")
        return Image(width, height, pixels)

    @staticmethod
    def from_file(path: Union[str, Path]) -> "Image":
        """Reads any picture ImageMagick understands (PNG, BMP, ...)."""
        result = run(["convert", str(path), "-depth", "8", "ppm:-"])
        return Image.from_ppm(result.stdout)


def pixel_at(path: Union[str, Path], x: int, y: int) -> tuple[int, int, int]:
    """One pixel of a picture file, read with ImageMagick (one process per call)."""
    result = run(["convert", str(path), "-crop", f"1x1+{x}+{y}", "-depth", "8", "txt:-"])
    match = re.search(rb"#([0-9A-Fa-f]{6})", result.stdout)
    if not match:
        raise HarnessError(f"no pixel ({x}, {y}) in {path}: {result.stdout!r}")
    value = int(match.group(1), 16)
    return (value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF


# --------------------------------------------------------------------------------------------
# Files
# --------------------------------------------------------------------------------------------


def wait_for_file(path: Union[str, Path], size: Optional[int] = None,
                  timeout: float = DEFAULT_TIMEOUT, settle: float = 0.3,
                  allow_empty: bool = False) -> int:
    """Waits until a file exists and is complete; returns its size.

    With ``size`` the file must reach exactly that size. Without it, the size and modification
    time must stay unchanged for ``settle`` seconds (and the file be non-empty unless
    ``allow_empty``), which tells a finished file from one still being written.
    """
    path = Path(path)
    last: list[Optional[tuple[int, int]]] = [None]
    stable_since = [0.0]

    def done() -> Optional[int]:
        try:
            info = path.stat()
        except FileNotFoundError:
            last[0] = None
            return None
        if size is not None:
            return info.st_size if info.st_size == size else None
        state = (info.st_size, info.st_mtime_ns)
        now = time.monotonic()
        if state != last[0]:
            last[0] = state
            stable_since[0] = now
            return None
        if info.st_size == 0 and not allow_empty:
            return None
        if now - stable_since[0] >= settle:
            return info.st_size if info.st_size else -1  # -1 keeps an empty file truthy
        return None

    what = f"{path} at {size} bytes" if size is not None else f"{path} to be complete"
    found = wait_until(done, timeout, what)
    return 0 if found == -1 else int(found)


def list_files(folder: Union[str, Path]) -> set[Path]:
    """The regular files directly inside ``folder``."""
    return {p for p in Path(folder).iterdir() if p.is_file()}


def wait_for_new_files(folder: Union[str, Path], before: Iterable[Path], count: int = 1,
                       timeout: float = DEFAULT_TIMEOUT) -> list[Path]:
    """Waits until at least ``count`` files not in ``before`` appear; returns them, sorted.

    Pair it with ``wait_for_file`` on each result: appearing is not the same as being complete.
    """
    known = set(before)

    def new_files() -> list[Path]:
        fresh = sorted(list_files(folder) - known)
        return fresh if len(fresh) >= count else []

    return list(wait_until(new_files, timeout, f"{count} new file(s) in {folder}"))


# --------------------------------------------------------------------------------------------
# Display
# --------------------------------------------------------------------------------------------


@dataclass(frozen=True)
class Geometry:
    """The client area of a top-level window in root coordinates, as xwininfo reports it."""

    x: int
    y: int
    width: int
    height: int
    viewable: bool

    def contains(self, x: int, y: int) -> bool:
        return self.x <= x < self.x + self.width and self.y <= y < self.y + self.height


@dataclass(frozen=True)
class WindowInfo:
    """What the window manager knows about one client window at one moment."""

    wid: int
    title: str
    wm_class: str
    pid: Optional[int]


_XPROP_LINE = re.compile(r"^(\w+)\(([^)]*)\)(?::| =)\s*(.*)$")


def _parse_xprop(output: bytes) -> dict[str, str]:
    """Property name -> value text. Window values print as "NAME(WINDOW): window id # 0x..",
    others as "NAME(TYPE) = ..."; absent ones ("NAME:  not found.") are left out."""
    props = {}
    for line in output.decode("utf-8", "replace").splitlines():
        match = _XPROP_LINE.match(line)
        if match:
            props[match.group(1)] = match.group(3).strip()
    return props


def _byte_list(value: Optional[str]) -> bytes:
    """xprop's ``8c`` format: "208, 159, 32" -> raw bytes. Locale-proof, unlike the quoted form."""
    if not value:
        return b""
    try:
        return bytes(int(part) for part in value.split(","))
    except ValueError:
        return b""


# openbox's stock configuration takes keys the programs under test need (Print and Alt+Print
# run a screenshot tool, Alt+F4 closes the window itself, Alt+Space opens its own menu), and it
# hands focus to Wine's tray window when that appears late, behind the test's back. Ours binds
# no key at all, keeps click-to-focus, and never focuses the tray on its own.
OPENBOX_CONFIG = """<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <focus>
    <focusNew>yes</focusNew>
    <followMouse>no</followMouse>
  </focus>
  <desktops><number>1</number></desktops>
  <keyboard></keyboard>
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


class Session:
    """An X display for the test: Xvfb with openbox, or the one a parent run exported.

    ``Session()`` attaches to ``$SNIMAR_DISPLAY`` when it is set and matches every size or depth
    asked for; otherwise it starts Xvfb on the first free display number from ``first_display``
    and openbox on it (without a window manager key presses never reach Wine's windows). Only
    what it started is stopped on exit, by PID, also on exceptions and SIGTERM.
    """

    def __init__(self, width: Optional[int] = None, height: Optional[int] = None,
                 depth: Optional[int] = None, first_display: int = 140,
                 attach: bool = True, timeout: float = DEFAULT_TIMEOUT,
                 log_dir: Optional[Union[str, Path]] = None, keyboard: str = "us,ru"):
        self._want = (width, height, depth)
        self.width = width or 1280
        self.height = height or 800
        self.depth = depth or 24
        self.first_display = first_display
        self.attach = attach
        self.timeout = timeout
        self.log_dir = Path(log_dir) if log_dir else None
        self.keyboard = keyboard
        self.display: Optional[str] = None
        self.owned = False
        self._xvfb: Optional[subprocess.Popen] = None
        self._wm: Optional[subprocess.Popen] = None
        self._wm_config: Optional[tempfile.TemporaryDirectory] = None
        self._logs: list = []
        self._signals = contextlib.ExitStack()

    # -- life cycle ---------------------------------------------------------------------------

    def __enter__(self) -> "Session":
        self._signals.enter_context(terminate_raises())
        try:
            self.start()
        except BaseException:
            self.stop()
            raise
        return self

    def __exit__(self, *exc) -> None:
        self.stop()

    def start(self) -> "Session":
        existing = os.environ.get(ENV_DISPLAY)
        if self.attach and existing and self._matches(existing):
            self.display = existing
            self.owned = False
            return self
        self._start_xvfb()
        self._start_wm()
        if self.keyboard:
            # With the Cyrillic letters already in the keymap xdotool types them directly;
            # otherwise it remaps a spare key per letter, and Wine loses some of those.
            self.x("setxkbmap", "-layout", self.keyboard)
        self.owned = True
        return self

    def stop(self) -> None:
        with _signals_blocked():
            if self._wm is not None:
                _stop_process(self._wm)
                self._wm = None
            if self._wm_config is not None:
                self._wm_config.cleanup()
                self._wm_config = None
            if self._xvfb is not None:
                _stop_process(self._xvfb)
                self._remove_stale_lock(self._xvfb.pid)
                self._xvfb = None
            for log in self._logs:
                log.close()
            self._logs.clear()
            self._signals.close()

    @property
    def number(self) -> int:
        return int(self.display.lstrip(":").split(".")[0])

    @property
    def size(self) -> tuple[int, int]:
        return self.width, self.height

    def env(self) -> dict[str, str]:
        """The variables a program needs to talk to this display."""
        return {"DISPLAY": self.display}

    def _matches(self, display: str) -> bool:
        """Whether an existing display has the size and depth this session asked for."""
        info = self._query_screen(display)
        if info is None:
            return False
        width, height, depth = info
        want_w, want_h, want_d = self._want
        if (want_w and want_w != width) or (want_h and want_h != height) or \
                (want_d and want_d != depth):
            return False
        self.width, self.height, self.depth = width, height, depth
        return True

    @staticmethod
    def _query_screen(display: str) -> Optional[tuple[int, int, int]]:
        try:
            result = run(["xdpyinfo", "-display", display], check=False, timeout=10)
        except WaitTimeout:
            return None
        if result.returncode != 0:
            return None
        text = result.stdout.decode("utf-8", "replace")
        size = re.search(r"dimensions:\s+(\d+)x(\d+) pixels", text)
        depth = re.search(r"depth of root window:\s+(\d+) planes", text)
        if not size or not depth:
            return None
        return int(size.group(1)), int(size.group(2)), int(depth.group(1))

    def _log_file(self, name: str):
        if self.log_dir is None:
            return subprocess.DEVNULL
        self.log_dir.mkdir(parents=True, exist_ok=True)
        log = open(self.log_dir / name, "wb")
        self._logs.append(log)
        return log

    @staticmethod
    def _display_taken(number: int) -> bool:
        return os.path.exists(f"/tmp/.X{number}-lock") or \
            os.path.exists(f"/tmp/.X11-unix/X{number}")

    def _start_xvfb(self) -> None:
        """Starts Xvfb on a free display; a number lost to a concurrent start is skipped."""
        screen = f"{self.width}x{self.height}x{self.depth}"
        for number in range(self.first_display, self.first_display + 200):
            if self._display_taken(number):
                continue
            display = f":{number}"
            proc = subprocess.Popen(
                ["Xvfb", display, "-screen", "0", screen, "-nolisten", "tcp", "-noreset"],
                stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                stderr=self._log_file(f"xvfb{number}.log"),
                start_new_session=True, preexec_fn=_set_parent_death_signal)
            try:
                started = self._wait_xvfb(proc, number)
            except BaseException:
                _stop_process(proc)
                raise
            if started:
                self._xvfb = proc
                self.display = display
                return
            _stop_process(proc)
        raise HarnessError(f"no free X display from :{self.first_display}")

    def _wait_xvfb(self, proc: subprocess.Popen, number: int) -> bool:
        """True once our own Xvfb answers on ``:number``; False if it lost the number."""
        deadline = time.monotonic() + self.timeout
        while time.monotonic() < deadline:
            if proc.poll() is not None:
                return False  # another server holds the lock
            if self._lock_owner(number) == proc.pid and self._query_screen(f":{number}"):
                return True
            time.sleep(POLL_INTERVAL)
        raise WaitTimeout(f"Xvfb :{number} did not answer in {self.timeout:.0f} s")

    @staticmethod
    def _lock_owner(number: int) -> Optional[int]:
        try:
            return int(Path(f"/tmp/.X{number}-lock").read_text().strip())
        except (OSError, ValueError):
            return None

    def _remove_stale_lock(self, pid: int) -> None:
        """Xvfb killed hard leaves its lock and socket; remove them only if they are ours."""
        number = self.number
        if self._lock_owner(number) == pid:
            for path in (f"/tmp/.X{number}-lock", f"/tmp/.X11-unix/X{number}"):
                with contextlib.suppress(FileNotFoundError):
                    os.unlink(path)

    def _start_wm(self) -> None:
        env = dict(os.environ, DISPLAY=self.display)
        self._wm_config = tempfile.TemporaryDirectory(prefix="snimar-openbox-")
        config = Path(self._wm_config.name) / "rc.xml"
        config.write_text(OPENBOX_CONFIG)
        self._wm = subprocess.Popen(["openbox", "--sm-disable", "--config-file", str(config)],
                                    env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                    stderr=self._log_file(f"openbox{self.number}.log"),
                                    start_new_session=True, preexec_fn=_set_parent_death_signal)

        def wm_running() -> bool:
            if self._wm.poll() is not None:
                raise HarnessError(f"openbox exited with {self._wm.returncode}")
            props = self._xprop(["-root", "_NET_SUPPORTING_WM_CHECK"]) or {}
            return "window id #" in props.get("_NET_SUPPORTING_WM_CHECK", "")

        wait_until(wm_running, self.timeout, f"openbox on {self.display}")

    # -- X tools ------------------------------------------------------------------------------

    def tool_env(self) -> dict[str, str]:
        env = dict(os.environ, DISPLAY=self.display, LC_ALL=_X_TOOL_LOCALE)
        env.pop("LOCPATH", None)  # C.UTF-8 is built into the C library, not in our folder
        return env

    def x(self, *args: str, timeout: float = 15.0, check: bool = True) -> bytes:
        """Runs an X tool against this display and returns its standard output."""
        return run(list(args), env=self.tool_env(), timeout=timeout, check=check).stdout

    def xdotool(self, *args: str, timeout: float = 15.0) -> bytes:
        return self.x("xdotool", *args, timeout=timeout)

    def _xprop(self, args: list[str]) -> Optional[dict[str, str]]:
        """xprop's properties, or None when the window is gone (BadWindow)."""
        result = run(["xprop", *args], env=self.tool_env(), timeout=15, check=False)
        if result.returncode != 0:
            return None
        return _parse_xprop(result.stdout)

    # -- windows ------------------------------------------------------------------------------

    def client_ids(self) -> list[int]:
        props = self._xprop(["-root", "_NET_CLIENT_LIST"]) or {}
        return [int(w, 16) for w in re.findall(r"0x[0-9a-fA-F]+",
                                               props.get("_NET_CLIENT_LIST", ""))]

    def window_info(self, wid: int) -> Optional[WindowInfo]:
        """Title, class and owner of one window; None if it vanished meanwhile."""
        props = self._xprop(["-id", hex(wid), "-f", "_NET_WM_NAME", "8c", "-f", "WM_CLASS", "8c",
                             "_NET_WM_NAME", "WM_CLASS", "_NET_WM_PID"])
        if props is None:
            return None
        title = _byte_list(props.get("_NET_WM_NAME")).decode("utf-8", "replace")
        wm_class = _byte_list(props.get("WM_CLASS")).split(b"\0")[0].decode("utf-8", "replace")
        pid_text = props.get("_NET_WM_PID", "")
        pid = int(pid_text) if pid_text.isdigit() else None
        return WindowInfo(wid, title, wm_class, pid)

    def client_windows(self) -> list[WindowInfo]:
        """Every top-level window the window manager manages, in stacking-list order."""
        infos = (self.window_info(wid) for wid in self.client_ids())
        return [info for info in infos if info is not None]

    def find_windows(self, title: Optional[TitleMatch] = None,
                     owner: Optional[Callable[[Optional[int]], bool]] = None) -> list["Window"]:
        return [Window(self, info.wid) for info in self.client_windows()
                if (title is None or title_matches(title, info.title))
                and (owner is None or owner(info.pid))]

    def wait_for_window(self, title: TitleMatch, timeout: float = DEFAULT_TIMEOUT,
                        owner: Optional[Callable[[Optional[int]], bool]] = None,
                        viewable: bool = True) -> "Window":
        """The first client window whose title matches (and is mapped, unless told otherwise)."""

        def found() -> Optional[Window]:
            for window in self.find_windows(title, owner):
                if not viewable or window.is_viewable():
                    return window
            return None

        return wait_until(found, timeout, f"window {describe_title(title)} on {self.display}")

    def popup_windows(self, owner: Optional[Callable[[Optional[int]], bool]] = None
                      ) -> list["Window"]:
        """Mapped override-redirect windows, topmost first: menus and tooltips.

        The window manager does not manage them, so they are not in the client list and cannot
        be activated: click them, or press keys with ``Session.key`` (a menu grabs the keyboard).
        """
        listing = self.x("xwininfo", "-root", "-children").decode("utf-8", "replace")
        candidates = []
        for match in re.finditer(r"^\s+(0x[0-9a-f]+) .*?\s(\d+)x(\d+)[+-]", listing, re.M):
            if int(match.group(2)) > 1 or int(match.group(3)) > 1:
                candidates.append(int(match.group(1), 16))
        found = []
        for wid in candidates:
            result = run(["xwininfo", "-id", hex(wid)], env=self.tool_env(), check=False)
            text = result.stdout.decode("utf-8", "replace")
            if result.returncode != 0 or "IsViewable" not in text or \
                    not re.search(r"Override Redirect State:\s+yes", text):
                continue
            if owner is not None:
                info = self.window_info(wid)
                if info is None or not owner(info.pid):
                    continue
            found.append(Window(self, wid))
        return found

    def window(self, wid: int) -> "Window":
        return Window(self, wid)

    def focus_window_id(self) -> Optional[int]:
        """The window with the X input focus, where XTEST key presses go."""
        result = run(["xdotool", "getwindowfocus"], env=self.tool_env(), timeout=15, check=False)
        text = result.stdout.decode().strip()
        return int(text) if result.returncode == 0 and text.isdigit() else None

    def active_window_id(self) -> Optional[int]:
        props = self._xprop(["-root", "_NET_ACTIVE_WINDOW"]) or {}
        match = re.search(r"0x[0-9a-fA-F]+", props.get("_NET_ACTIVE_WINDOW", ""))
        return int(match.group(0), 16) if match else None

    def tray_window(self, timeout: float = DEFAULT_TIMEOUT) -> "Window":
        """Wine's own tray, shown as a small top-level window when no tray host runs."""
        return self.wait_for_window("Wine System Tray", timeout)

    # -- input --------------------------------------------------------------------------------

    def key(self, *keys: str, delay_ms: int = 30) -> None:
        """Presses keys (xdotool names: "F12", "shift+F12", "alt+F4") into the focused window.

        XTEST events, which Wine accepts; ``xdotool key --window`` sends synthetic ones that
        Wine ignores, so activate the window first.
        """
        self.xdotool("key", "--delay", str(delay_ms), *keys)

    def type_text(self, text: str, delay_ms: int = 30) -> None:
        """Types text into the focused window: ASCII and Russian letters only.

        Other characters are in no key of the us,ru keymap; xdotool then remaps a spare key
        for each, and Wine now and then misses such a key press, so they are refused here.
        """
        odd = sorted({c for c in text if not _typeable(c)})
        if odd:
            raise HarnessError(f"cannot type {odd} reliably; use key names or another input")
        self.xdotool("type", "--delay", str(delay_ms), "--", text)

    def mouse_move(self, x: int, y: int) -> None:
        """Moves the pointer to root coordinates."""
        self.xdotool("mousemove", str(x), str(y))

    def mouse_move_relative(self, dx: int, dy: int) -> None:
        self.xdotool("mousemove_relative", "--", str(dx), str(dy))

    def click(self, button: int = 1, repeat: int = 1, delay_ms: int = 100) -> None:
        """Clicks where the pointer is."""
        self.xdotool("click", "--repeat", str(repeat), "--delay", str(delay_ms), str(button))

    def pointer(self) -> tuple[int, int]:
        text = self.xdotool("getmouselocation", "--shell").decode()
        values = dict(line.split("=", 1) for line in text.split() if "=" in line)
        return int(values["X"]), int(values["Y"])

    # -- pictures -----------------------------------------------------------------------------

    def screenshot(self, path: Union[str, Path], wid: Optional[int] = None) -> Path:
        """Saves the whole screen (or one window) as a PNG file."""
        target = "root" if wid is None else hex(wid)
        self.x("import", "-window", target, f"png:{path}", timeout=30)
        return Path(path)

    def grab(self, wid: Optional[int] = None) -> Image:
        """The screen (or one window) as an in-memory RGB picture."""
        target = "root" if wid is None else hex(wid)
        return Image.from_ppm(self.x("import", "-window", target, "-depth", "8", "ppm:-",
                                     timeout=30))


def _typeable(char: str) -> bool:
    return " " <= char <= "~" or char in "\n\t№" or "\u0410" <= char <= "\u044f" or \
        char in "ёЁ"


def title_matches(pattern: TitleMatch, title: str) -> bool:
    """Exact text, a compiled regular expression (searched), or a predicate."""
    if isinstance(pattern, str):
        return title == pattern
    if isinstance(pattern, re.Pattern):
        return pattern.search(title) is not None
    return bool(pattern(title))


def describe_title(pattern: TitleMatch) -> str:
    if isinstance(pattern, str):
        return repr(pattern)
    if isinstance(pattern, re.Pattern):
        return f"/{pattern.pattern}/"
    return getattr(pattern, "__name__", "matching a predicate")


class Window:
    """One top-level X window (the client area of a Wine top-level under openbox)."""

    def __init__(self, session: Session, wid: int):
        self.session = session
        self.wid = wid

    def __repr__(self) -> str:
        return f"Window({hex(self.wid)})"

    def __eq__(self, other: object) -> bool:
        return isinstance(other, Window) and other.wid == self.wid

    def __hash__(self) -> int:
        return hash(self.wid)

    def info(self) -> Optional[WindowInfo]:
        return self.session.window_info(self.wid)

    @property
    def title(self) -> str:
        info = self.info()
        if info is None:
            raise HarnessError(f"{self} is gone")
        return info.title

    def exists(self) -> bool:
        return self.wid in self.session.client_ids()

    def geometry(self) -> Geometry:
        result = run(["xwininfo", "-id", hex(self.wid)], env=self.session.tool_env(),
                     timeout=15, check=False)
        if result.returncode != 0:
            raise HarnessError(f"{self} is gone")
        text = result.stdout.decode("utf-8", "replace")

        def field(name: str) -> int:
            return int(re.search(rf"{name}:\s+(-?\d+)", text).group(1))

        return Geometry(field("Absolute upper-left X"), field("Absolute upper-left Y"),
                        field("Width"), field("Height"), "IsViewable" in text)

    def is_viewable(self) -> bool:
        try:
            return self.geometry().viewable
        except HarnessError:
            return False

    def wait_viewable(self, timeout: float = DEFAULT_TIMEOUT) -> "Window":
        wait_until(self.is_viewable, timeout, f"{self} to be mapped")
        return self

    def wait_hidden(self, timeout: float = DEFAULT_TIMEOUT) -> None:
        """Until the window is unmapped or destroyed."""
        wait_until(lambda: not self.is_viewable(), timeout, f"{self} to be hidden")

    def wait_gone(self, timeout: float = DEFAULT_TIMEOUT) -> None:
        wait_until(lambda: not self.exists(), timeout, f"{self} to be destroyed")

    def wait_geometry(self, predicate: Callable[[Geometry], bool],
                      timeout: float = DEFAULT_TIMEOUT) -> Geometry:
        """Polls the geometry until it satisfies ``predicate``; Wine resizes asynchronously."""

        def check() -> Optional[Geometry]:
            try:
                geometry = self.geometry()
            except HarnessError:
                return None
            return geometry if predicate(geometry) else None

        return wait_until(check, timeout, f"{self} geometry")

    def activate(self, timeout: float = 10.0, settle: float = 0.2) -> "Window":
        """Asks the window manager to activate the window and waits until it keeps the focus.

        Both the window manager's active window and the X input focus are checked: they can
        disagree for a moment when another window maps meanwhile. The focus must then hold for
        ``settle`` seconds, since a window another program has just shown takes the focus a
        little after it is mapped. No ``--sync``: it can wait forever when the window manager
        declines. The request is repeated: one that arrives while Wine is still mapping the
        window is dropped.
        """
        last_request = [0.0]
        focused_since: list[Optional[float]] = [None]

        def active() -> bool:
            now = time.monotonic()
            if self.session.active_window_id() == self.wid and \
                    self.session.focus_window_id() == self.wid:
                if focused_since[0] is None:
                    focused_since[0] = now
                return now - focused_since[0] >= settle
            focused_since[0] = None
            if now - last_request[0] >= 0.5:
                last_request[0] = now
                run(["xdotool", "windowactivate", str(self.wid)],
                    env=self.session.tool_env(), timeout=15, check=False)
            return False

        wait_until(active, timeout, f"{self} to become active")
        return self

    def key(self, *keys: str, delay_ms: int = 30) -> None:
        """Activates the window, then presses the keys."""
        self.activate()
        self.session.key(*keys, delay_ms=delay_ms)

    def type_text(self, text: str, delay_ms: int = 30) -> None:
        self.activate()
        self.session.type_text(text, delay_ms=delay_ms)

    def mouse_move(self, x: int, y: int) -> None:
        """Moves the pointer to (x, y) relative to the window's client area."""
        self.session.xdotool("mousemove", "--window", str(self.wid), str(x), str(y))

    def click(self, x: int, y: int, button: int = 1, repeat: int = 1,
              delay_ms: int = 100) -> None:
        """Clicks at (x, y) in the client area (real XTEST events, no activation needed)."""
        self.session.xdotool("mousemove", "--window", str(self.wid), str(x), str(y),
                             "click", "--repeat", str(repeat), "--delay", str(delay_ms),
                             str(button))

    def screenshot(self, path: Union[str, Path]) -> Path:
        return self.session.screenshot(path, self.wid)

    def grab(self) -> Image:
        """The window's client area as the screen shows it."""
        geometry = self.geometry()
        return self.session.grab().crop(geometry.x, geometry.y, geometry.width, geometry.height)


# --------------------------------------------------------------------------------------------
# Wine
# --------------------------------------------------------------------------------------------


def _proc_environ(pid: int) -> Optional[bytes]:
    try:
        return Path(f"/proc/{pid}/environ").read_bytes()
    except OSError:
        return None


def _environ_value(environ: bytes, name: str) -> Optional[str]:
    prefix = name.encode() + b"="
    for entry in environ.split(b"\0"):
        if entry.startswith(prefix):
            return entry[len(prefix):].decode("utf-8", "replace")
    return None


def _pids() -> list[int]:
    return [int(name) for name in os.listdir("/proc") if name.isdigit()]


# Started on demand by whichever program needs them first, so they inherit that program's
# environment, but they serve the whole prefix: the desktop (and Wine's tray) lives in explorer.
_WINE_SYSTEM_PROCESSES = {"explorer.exe", "services.exe", "winedevice.exe", "plugplay.exe",
                          "svchost.exe", "rpcss.exe", "conhost.exe", "wineboot.exe"}


def _program_name(pid: int) -> Optional[str]:
    """The lower-case file name a process runs ("explorer.exe" for C:\\windows\\...)."""
    try:
        argv0 = Path(f"/proc/{pid}/cmdline").read_bytes().split(b"\0")[0]
    except OSError:
        return None
    return argv0.decode("utf-8", "replace").replace("\\", "/").rsplit("/", 1)[-1].lower()


def _is_wine_system_process(pid: int) -> bool:
    return _program_name(pid) in _WINE_SYSTEM_PROCESSES


def generate_locale(locpath: Union[str, Path], name: str, timeout: float = 120) -> None:
    """Compiles one locale ("ru_RU.UTF-8") into ``locpath`` unless it is already there.

    Wine takes its user locale and its file-name encoding from the C library's locale; without
    a generated UTF-8 locale a Cyrillic .exe name cannot even be opened. The locale is built in a
    scratch folder and renamed into place, so concurrent runs never see half of one.
    """
    if name in ("C", "POSIX") or name.upper() in ("C.UTF-8", "C.UTF8"):
        return
    locpath = Path(locpath)
    target = locpath / name
    if (target / "LC_CTYPE").exists():
        return
    source, _, charset = name.partition(".")
    locpath.mkdir(parents=True, exist_ok=True)
    scratch = Path(tempfile.mkdtemp(prefix=f".{name}.", dir=locpath))
    try:
        built = scratch / name
        result = run(["localedef", "-i", source, "-f", charset or "UTF-8", str(built)],
                     timeout=timeout, check=False)
        # Exit code 1 means warnings only; the files are written all the same.
        if result.returncode > 1 or not (built / "LC_CTYPE").exists():
            raise HarnessError(f"localedef {name} failed: "
                               f"{result.stderr.decode('utf-8', 'replace').strip()}")
        try:
            built.rename(target)
        except OSError:
            if not (target / "LC_CTYPE").exists():  # not a concurrent winner: a real error
                raise
    finally:
        for path in sorted(scratch.rglob("*"), reverse=True):
            path.unlink() if path.is_file() else path.rmdir()
        scratch.rmdir()


def _reg_string(value: str) -> str:
    return value.replace("\\", "\\\\").replace('"', '\\"')


def _reg_name(name: str) -> str:
    return "@" if name == "" else f'"{_reg_string(name)}"'


_ROOT_KEYS = {"HKCU": "HKEY_CURRENT_USER", "HKLM": "HKEY_LOCAL_MACHINE",
              "HKCR": "HKEY_CLASSES_ROOT", "HKU": "HKEY_USERS", "HKCC": "HKEY_CURRENT_CONFIG"}


def _full_key(key: str) -> str:
    """Spells the root key out ("HKCU\\X" -> "HKEY_CURRENT_USER\\X"), as .reg files need."""
    root, sep, rest = key.partition("\\")
    return _ROOT_KEYS.get(root.upper(), root) + sep + rest


@dataclass(frozen=True)
class RegValue:
    """A registry value: REG_SZ and REG_EXPAND_SZ -> str, REG_MULTI_SZ -> list of str,
    REG_DWORD and REG_QWORD -> int, others -> bytes. ``raw`` is its .reg notation (what follows
    "name="), which puts it back exactly."""

    kind: str
    value: object
    raw: str


_HEX_KINDS = {None: "REG_BINARY", "2": "REG_EXPAND_SZ", "7": "REG_MULTI_SZ",
              "b": "REG_QWORD", "0": "REG_NONE"}


def _decode_hex_value(kind: str, data: bytes) -> object:
    if kind == "REG_EXPAND_SZ":
        return data.decode("utf-16-le").rstrip("\0")
    if kind == "REG_MULTI_SZ":
        return [part for part in data.decode("utf-16-le").split("\0") if part]
    if kind == "REG_QWORD":
        return int.from_bytes(data, "little")
    return data


def _unescape_reg(text: str) -> str:
    return re.sub(r"\\(.)", lambda m: {"n": "\n", "0": "\0"}.get(m.group(1), m.group(1)), text)


def parse_reg_values(text: str, key: str) -> dict[str, RegValue]:
    """The values of section ``[key]`` of .reg text, by lower-case name ("" for the default)."""
    lines = []
    for line in text.splitlines():
        if lines and lines[-1].endswith("\\"):
            lines[-1] = lines[-1][:-1] + line.strip()  # hex data continues on the next line
        else:
            lines.append(line)
    values: dict[str, RegValue] = {}
    in_section = False
    for line in lines:
        if line.startswith("["):
            in_section = line.strip()[1:-1].lower() == key.lower()
            continue
        if not in_section or not line or line.startswith(";"):
            continue
        match = re.match(r'^(@|"((?:[^"\\]|\\.)*)")=(.*)$', line)
        if not match:
            continue
        name = "" if match.group(1) == "@" else _unescape_reg(match.group(2))
        raw = match.group(3)
        if raw.startswith('"') and raw.endswith('"'):
            value = RegValue("REG_SZ", _unescape_reg(raw[1:-1]), raw)
        elif raw.startswith("dword:"):
            value = RegValue("REG_DWORD", int(raw[6:], 16), raw)
        elif raw.startswith("hex"):
            kind = re.match(r"hex(?:\((\w+)\))?:(.*)", raw)
            data = bytes(int(b, 16) for b in kind.group(2).split(",") if b.strip())
            kind_name = _HEX_KINDS.get(kind.group(1), f"hex({kind.group(1)})")
            value = RegValue(kind_name, _decode_hex_value(kind_name, data), raw)
        else:
            value = RegValue("unknown", raw, raw)
        values[name.lower()] = value
    return values


class WinePrefix:
    """A Wine prefix for the tests, with its persistent server, locales and registry helpers.

    The folder comes from ``path``, else ``$SNIMAR_WINEPREFIX``, else ``<build_dir>/wineprefix``,
    and is created on first use (about 12 s, 700 MB: reuse it). Locales are generated into
    ``locpath`` (default ``$SNIMAR_LOCPATH``, else ``<prefix>-locales``).

    One Wine server has one desktop size: the first Wine process of a server (even ``wine cmd``)
    starts the desktop process, which fixes the screen size every later program of that server
    sees, whatever its own DISPLAY, until the server ends; with no DISPLAY at that moment the
    size is a made-up 1024x768. So the server is warmed up on ``session``'s display, and
    ``prepare_desktop`` (called by ``App``) restarts it when a session of another size needs it.
    It also waits for a desktop process left on another display to end, since Wine's tray
    lives on that process's display.
    """

    DESKTOP_RECORD = ".snimar-desktop.json"

    def __init__(self, path: Optional[Union[str, Path]] = None,
                 locpath: Optional[Union[str, Path]] = None,
                 build_dir: Optional[Union[str, Path]] = None,
                 session: Optional[Session] = None, server_linger: Optional[int] = None):
        chosen = path or os.environ.get(ENV_WINEPREFIX) or \
            (Path(build_dir) / "wineprefix" if build_dir else None)
        if not chosen:
            raise HarnessError(f"no Wine prefix: pass path or build_dir, or set {ENV_WINEPREFIX}")
        self.path = Path(chosen).absolute()
        self.locpath = Path(locpath or os.environ.get(ENV_LOCPATH) or
                            f"{self.path}-locales").absolute()
        self.session = session
        self.server_linger = server_linger
        self._started_server_pid: Optional[int] = None
        self._saved_registry: dict[tuple[str, str], tuple[str, Optional[RegValue]]] = {}

    def __enter__(self) -> "WinePrefix":
        self.ensure_created()
        self.start_server()
        return self

    def __exit__(self, *exc) -> None:
        with _signals_blocked():
            self.restore_registry()
            self.stop_server()

    # -- environment --------------------------------------------------------------------------

    def ensure_locale(self, name: str) -> None:
        generate_locale(self.locpath, name)

    def env(self, locale: Optional[str] = None, display: Optional[str] = None,
            base: Optional[dict[str, str]] = None) -> dict[str, str]:
        """The environment for a ``wine`` command: prefix, quiet logs, locale and display.

        Without ``display`` the variable is removed: helper commands need none, and one that
        starts Wine's desktop process would tie it (and the tray) to the caller's display.
        """
        env = dict(os.environ if base is None else base)
        env.update(WINE_BASE_ENV)
        env["WINEPREFIX"] = str(self.path)
        env.pop("DISPLAY", None)
        if display:
            env["DISPLAY"] = display
        if locale:
            self.ensure_locale(locale)
            env["LOCPATH"] = str(self.locpath)
            env["LC_ALL"] = locale
        return env

    # -- prefix and server --------------------------------------------------------------------

    def exists(self) -> bool:
        return (self.path / "system.reg").exists() and (self.path / "drive_c").is_dir()

    def ensure_created(self, timeout: float = 600) -> bool:
        """Creates the prefix if needed; True if it was created now."""
        if self.exists():
            return False
        self.path.parent.mkdir(parents=True, exist_ok=True)
        env = self.env()
        run(["wineboot", "-i"], env=env, timeout=timeout)
        run(["wineserver", "-w"], env=env, timeout=timeout)
        if not self.exists():
            raise HarnessError(f"wineboot did not create {self.path}")
        return True

    def _server_dir_name(self) -> str:
        info = self.path.stat()
        return f"server-{info.st_dev:x}-{info.st_ino:x}"

    def server_pid(self) -> Optional[int]:
        """The PID of this prefix's running wineserver, if any.

        A wineserver works inside a folder named after the prefix's device and inode; the folder's
        location differs between builds (Debian keeps it under a random /tmp name), its name
        does not.
        """
        if not self.path.exists():
            return None
        wanted = self._server_dir_name()
        for pid in _pids():
            try:
                if not os.path.basename(os.readlink(f"/proc/{pid}/exe")).startswith("wineserver"):
                    continue
                if os.path.basename(os.readlink(f"/proc/{pid}/cwd")) == wanted:
                    return pid
            except OSError:
                continue
        return None

    def start_server(self, session: Optional[Session] = None, timeout: float = 60) -> bool:
        """Starts a persistent server and warms it; False if one was already running.

        The warm-up runs on ``session`` (default: the prefix's own), which fixes the server's
        desktop to that display's size (see the class notes). Only a server started here is
        stopped by ``stop_server``: a test inside session.py shares the run's server.
        """
        if self.server_pid() is not None:
            return False
        session = session or self.session
        self.ensure_created()
        env = self.env()
        persist = "-p" if self.server_linger is None else f"-p{self.server_linger}"
        run(["wineserver", persist], env=env, timeout=timeout)
        pid = int(wait_until(self.server_pid, timeout, f"wineserver for {self.path}"))
        self._started_server_pid = pid
        # The first start of the services costs 1.5-2.5 s; pay it here.
        run(["wine", "cmd", "/c", "exit"], timeout=timeout,
            env=self.env(display=session.display if session else None))
        self._write_desktop_record(pid, session)
        return True

    def stop_server(self, timeout: float = 30) -> None:
        """Stops the server if this object started it (``wineserver -k`` for this prefix only)."""
        if self._started_server_pid is None:
            return
        if self.server_pid() == self._started_server_pid:
            self.kill_server(timeout)
        self._started_server_pid = None

    def kill_server(self, timeout: float = 30) -> None:
        """Ends this prefix's server and every Wine process in it, whoever started them."""
        if self.server_pid() is None:
            return
        run(["wineserver", "-k"], env=self.env(), timeout=timeout, check=False)
        wait_until(lambda: self.server_pid() is None, timeout, f"wineserver of {self.path} to end")

    def restart_server(self, session: Optional[Session] = None, timeout: float = 60) -> None:
        self.kill_server(timeout)
        self._started_server_pid = None
        self.start_server(session, timeout)

    # -- desktop ------------------------------------------------------------------------------

    def desktop_processes(self) -> list[tuple[int, Optional[str]]]:
        """(pid, DISPLAY) of this prefix's desktop processes (explorer.exe /desktop)."""
        found = []
        for pid in _pids():
            if _program_name(pid) != "explorer.exe":
                continue
            environ = _proc_environ(pid)
            if environ is None:
                continue
            prefix = _environ_value(environ, "WINEPREFIX")
            if prefix and Path(prefix).absolute() == self.path:
                found.append((pid, _environ_value(environ, "DISPLAY")))
        return found

    def _read_desktop_record(self) -> dict:
        try:
            return json.loads((self.path / self.DESKTOP_RECORD).read_text())
        except (OSError, ValueError):
            return {}

    def _write_desktop_record(self, server: int, session: Optional[Session]) -> None:
        """Notes the screen size of the server's desktop (none: started without a display)."""
        record = {"server_pid": server,
                  "width": session.width if session else None,
                  "height": session.height if session else None,
                  "display": session.display if session else None}
        scratch = self.path / f"{self.DESKTOP_RECORD}.{os.getpid()}"
        scratch.write_text(json.dumps(record))
        scratch.replace(self.path / self.DESKTOP_RECORD)

    def prepare_desktop(self, session: Session, timeout: float = DEFAULT_TIMEOUT) -> None:
        """Makes sure a program started next on ``session`` sees that display's desktop.

        Starts the server if none runs; restarts it if its desktop has another size, or one the
        harness does not know (a server it did not start, or one warmed up without a display).
        """

        def no_foreign_desktop() -> bool:
            return all(display == session.display for _, display in self.desktop_processes())

        try:
            wait_until(no_foreign_desktop, timeout,
                       f"Wine programs on another display to end (prefix {self.path})")
        except WaitTimeout as error:
            raise HarnessError(
                f"{error}: a Wine desktop of this prefix is still open on another display; its "
                f"programs keep it alive, and Wine's tray would appear there") from error
        server = self.server_pid()
        if server is None:
            self.start_server(session)
            return
        record = self._read_desktop_record()
        if record.get("server_pid") != server or \
                (record.get("width"), record.get("height")) != session.size:
            self.restart_server(session)

    # -- commands and registry ----------------------------------------------------------------

    def wine(self, *args: str, timeout: float = 60, check: bool = True,
             locale: Optional[str] = None) -> subprocess.CompletedProcess:
        """Runs a console Wine command in this prefix and waits for it.

        The server is started first if needed: a ``wine`` command that starts a server itself
        would fix that server's desktop without a display.
        """
        if self.server_pid() is None:
            self.start_server()
        return run(["wine", *args], env=self.env(locale), timeout=timeout, check=check)

    def import_reg(self, body: str, timeout: float = 60) -> None:
        """Imports registry text (sections and values, without the header line).

        regedit reads UTF-16 files, so non-ASCII values survive (``reg add`` mangles them).
        The import is complete when regedit exits: later programs of the same server see it.
        """
        text = "Windows Registry Editor Version 5.00\r\n\r\n" + \
            body.replace("\r\n", "\n").replace("\n", "\r\n") + "\r\n"
        with tempfile.NamedTemporaryFile(suffix=".reg", delete=False) as handle:
            handle.write(b"\xff\xfe" + text.encode("utf-16-le"))
            name = handle.name
        try:
            self.wine("regedit", "/S", name, timeout=timeout)
        finally:
            os.unlink(name)

    def export_key(self, key: str, timeout: float = 60) -> Optional[str]:
        """The key as .reg text (``regedit /E``, UTF-16), or None if it does not exist.

        Read back through regedit, not ``reg query``: with stdout not a console, reg prints
        in the console code page and drops whole lines it cannot represent.
        """
        key = _full_key(key)
        folder = tempfile.mkdtemp(prefix="snimar-reg-")
        path = Path(folder) / "export.reg"
        try:
            self.wine("regedit", "/E", str(path), key, timeout=timeout, check=False)
            if not path.exists():
                return None
            return path.read_bytes().decode("utf-16")
        finally:
            with contextlib.suppress(FileNotFoundError):
                path.unlink()
            os.rmdir(folder)

    def reg_query(self, key: str, name: str) -> Optional[RegValue]:
        """One value of a key, or None if the key or the value is absent."""
        text = self.export_key(key)
        if text is None:
            return None
        return parse_reg_values(text, _full_key(key)).get(name.lower())

    def set_dword(self, key: str, name: str, number: int) -> None:
        """Sets a REG_DWORD; ``restore_registry`` (run on exit) undoes it."""
        self._set(key, name, f"dword:{number:08x}", RegValue("REG_DWORD", number, ""))

    def set_string(self, key: str, name: str, text: str) -> None:
        """Sets a REG_SZ with any characters; ``restore_registry`` (run on exit) undoes it."""
        self._set(key, name, f'"{_reg_string(text)}"', RegValue("REG_SZ", text, ""))

    def delete_value(self, key: str, name: str) -> None:
        self._set(key, name, "-", None)

    def _set(self, key: str, name: str, data: str, expected: Optional[RegValue]) -> None:
        key = _full_key(key)
        if (key, name.lower()) not in self._saved_registry:  # the first one seen is the original
            self._saved_registry[(key, name.lower())] = (name, self.reg_query(key, name))
        self.import_reg(f"[{key}]\n{_reg_name(name)}={data}\n")
        found = self.reg_query(key, name)
        if (found is None) != (expected is None) or \
                (found and (found.kind, found.value) != (expected.kind, expected.value)):
            raise HarnessError(f"registry {key}\\{name} reads back as {found}")

    def restore_registry(self) -> None:
        """Puts back every value changed through this object (deletes it if it was absent)."""
        while self._saved_registry:
            (key, _), (name, original) = self._saved_registry.popitem()
            data = original.raw if original is not None else "-"
            self.import_reg(f"[{key}]\n{_reg_name(name)}={data}\n")

    DESKTOP_KEY = "HKEY_CURRENT_USER\\Control Panel\\Desktop"

    def log_pixels(self) -> Optional[int]:
        found = self.reg_query(self.DESKTOP_KEY, "LogPixels")
        return found.value if found and found.kind == "REG_DWORD" else None

    def set_log_pixels(self, dpi: int) -> None:
        """The DPI every program started afterwards sees (Wine does no DPI virtualisation)."""
        self.set_dword(self.DESKTOP_KEY, "LogPixels", dpi)


# --------------------------------------------------------------------------------------------
# Program
# --------------------------------------------------------------------------------------------


class App:
    """One Windows program started with ``wine`` on a session's display.

    Its windows are told from other Wine programs' by a token in the environment: Wine hands the
    Unix environment down to the Windows processes it spawns, and each window's _NET_WM_PID is
    the Unix PID of the process that owns it.
    """

    TOKEN_VARIABLE = "SNIMAR_E2E_APP"

    def __init__(self, exe: Union[str, Path], session: Session, prefix: WinePrefix,
                 args: Iterable[str] = (), cwd: Optional[Union[str, Path]] = None,
                 locale: str = "ru_RU.UTF-8", env: Optional[dict[str, str]] = None,
                 log_dir: Optional[Union[str, Path]] = None, name: Optional[str] = None):
        self.exe = str(exe)
        self.session = session
        self.prefix = prefix
        self.args = list(args)
        self.cwd = str(cwd) if cwd else None
        self.locale = locale
        self.extra_env = dict(env or {})
        self.name = name or Path(self.exe).stem
        # Without a log folder the logs live in a scratch one, removed when the ``with`` ends.
        self._scratch = None if log_dir else tempfile.TemporaryDirectory(prefix="snimar-e2e-")
        self.log_dir = Path(log_dir) if log_dir else Path(self._scratch.name)
        self.token = uuid.uuid4().hex
        self.proc: Optional[subprocess.Popen] = None
        self._logs: list = []
        self._owner_cache: dict[int, bool] = {}

    def __enter__(self) -> "App":
        self.start()
        return self

    def __exit__(self, *exc) -> None:
        with _signals_blocked():
            self.kill()
            if self._scratch is not None:
                self._scratch.cleanup()

    @property
    def stdout_path(self) -> Path:
        return self.log_dir / f"{self.name}.stdout.log"

    @property
    def stderr_path(self) -> Path:
        return self.log_dir / f"{self.name}.stderr.log"

    def stdout_text(self) -> str:
        return self.stdout_path.read_bytes().decode("utf-8", "replace")

    def stderr_text(self) -> str:
        return self.stderr_path.read_bytes().decode("utf-8", "replace")

    def start(self, prepare_desktop: bool = True) -> "App":
        if self.proc is not None:
            raise HarnessError(f"{self.name} already started")
        if prepare_desktop:
            self.prefix.prepare_desktop(self.session)
        env = self.prefix.env(self.locale, self.session.display)
        env.update(self.extra_env)
        env[self.TOKEN_VARIABLE] = self.token
        self.log_dir.mkdir(parents=True, exist_ok=True)
        stdout = open(self.stdout_path, "wb")
        stderr = open(self.stderr_path, "wb")
        self._logs = [stdout, stderr]
        # Its own session: a Ctrl-C meant for the test runner reaches the harness, which then
        # ends the program in order, instead of racing it.
        self.proc = subprocess.Popen(["wine", self.exe, *self.args], cwd=self.cwd, env=env,
                                     stdin=subprocess.DEVNULL, stdout=stdout, stderr=stderr,
                                     start_new_session=True)
        return self

    @property
    def pid(self) -> int:
        if self.proc is None:
            raise HarnessError(f"{self.name} not started")
        return self.proc.pid

    def running(self) -> bool:
        return self.proc is not None and self.proc.poll() is None

    def owns_pid(self, pid: Optional[int]) -> bool:
        """Whether a Unix process belongs to this program (itself or a Windows child)."""
        if pid is None or self.proc is None:
            return False
        if pid == self.proc.pid:
            return True
        if pid not in self._owner_cache:
            environ = _proc_environ(pid)
            if environ is None:
                return False  # gone, or not ours to read: decide again next time
            self._owner_cache[pid] = _environ_value(environ, self.TOKEN_VARIABLE) == \
                self.token and not _is_wine_system_process(pid)
        return self._owner_cache[pid]

    def pids(self) -> list[int]:
        """This program's live processes: itself and its children (``wine notepad`` runs
        notepad.exe as a child of start.exe), not the prefix-wide ones it happened to start."""
        result = []
        for pid in _pids():
            environ = _proc_environ(pid)
            if environ and _environ_value(environ, self.TOKEN_VARIABLE) == self.token and \
                    not _is_wine_system_process(pid):
                result.append(pid)
        return result

    def windows(self, title: Optional[TitleMatch] = None) -> list[Window]:
        return self.session.find_windows(title, self.owns_pid)

    def wait_for_window(self, title: TitleMatch, timeout: float = DEFAULT_TIMEOUT,
                        viewable: bool = True) -> Window:
        """This program's first top-level window whose title matches, once it is mapped.

        Fails at once, with the program's output, if the program ends meanwhile.
        """

        def found() -> Optional[Window]:
            for window in self.session.find_windows(title, self.owns_pid):
                if not viewable or window.is_viewable():
                    return window
            if not self.running():
                raise HarnessError(f"{self.name} exited with {self.proc.returncode} before "
                                   f"showing {describe_title(title)}; stdout: "
                                   f"{self.stdout_text()[-1000:]!r}; stderr: "
                                   f"{self.stderr_text()[-2000:]!r}")
            return None

        return wait_until(found, timeout, f"{self.name} window {describe_title(title)}")

    def popup_windows(self) -> list[Window]:
        """This program's open menus and tooltips (override-redirect windows), topmost first."""
        return self.session.popup_windows(self.owns_pid)

    def wait_for_popup(self, timeout: float = DEFAULT_TIMEOUT) -> Window:
        """The topmost popup (e.g. the tray menu after a right click) once it is mapped."""
        popups = wait_until(self.popup_windows, timeout, f"{self.name} popup window")
        return popups[0]

    def wait_for_output(self, pattern: Union[str, "re.Pattern[str]"],
                        timeout: float = DEFAULT_TIMEOUT, stream: str = "stdout") -> str:
        """Waits until the program's output contains a text or matches a pattern; returns it."""
        read = self.stdout_text if stream == "stdout" else self.stderr_text

        def found() -> Optional[str]:
            text = read()
            if isinstance(pattern, str):
                return text if pattern in text else None
            return text if pattern.search(text) else None

        return wait_until(found, timeout, f"{self.name} {stream} to show {pattern!r}")

    def wait_exit(self, timeout: float = DEFAULT_TIMEOUT) -> int:
        """The program's exit code once it ends.

        Unix keeps only the low 8 bits: ExitProcess(256) reads as 0 and a crash (0xC0000005)
        as 5. A negative value is the signal that killed the wine process.
        """
        if self.proc is None:
            raise HarnessError(f"{self.name} not started")
        try:
            code = self.proc.wait(timeout=timeout)
        except subprocess.TimeoutExpired as error:
            raise WaitTimeout(f"{self.name} still running after {timeout:.1f} s") from error
        self._close_logs()
        return code

    def kill(self, timeout: float = 15) -> None:
        """Ends the program by PID, and any Windows child it spawned (one started through
        start.exe outlives its launcher); the Wine server cleans up their windows."""
        if self.proc is None:
            return
        for pid in self.pids():
            with contextlib.suppress(ProcessLookupError, PermissionError):
                os.kill(pid, signal.SIGKILL)
        if self.proc.poll() is None:
            with contextlib.suppress(ProcessLookupError):
                self.proc.kill()
            with contextlib.suppress(subprocess.TimeoutExpired):
                self.proc.wait(timeout=timeout)
        self._close_logs()

    def _close_logs(self) -> None:
        for log in self._logs:
            log.close()
        self._logs = []


class SessionTestCase(unittest.TestCase):
    """A test class sharing one display and one warm Wine prefix: the run's own when session.py
    exported them, otherwise its own, stopped when the class is done."""

    session: Session
    prefix: WinePrefix

    @classmethod
    def setUpClass(cls) -> None:
        super().setUpClass()
        cls.session = cls.enterClassContext(Session())
        cls.prefix = cls.enterClassContext(WinePrefix(session=cls.session))
