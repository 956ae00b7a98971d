"""The program on a test display, either build (the Windows one under ``wine``, the native one
directly), and what the tests read of it: its windows, its processes, its output, its error boxes,
the files it writes and their names."""

from __future__ import annotations

import os
import re
import signal
import struct
import subprocess
import time
import uuid
from pathlib import Path
from typing import Callable, Optional

import numpy
import psutil
from PIL import Image

from builds import BUILD, DESKTOP, SWAY, WINDOWS
from locales import ensure_locale
from wineprefix import SYSTEM_PROCESSES, WinePrefix, environ_of, program_name
from xdisplay import (DEFAULT_TIMEOUT, Display, Geometry, Screen, Window, stop_process,
                      wait_until)

TITLE = "Снимарь"
ABOUT_TITLE = "О программе"
SETTINGS_TITLE = "Настройки"
BMP_HEADER = 54
# "Nothing happened" is asserted after this long: anything the program does on a key or a click
# shows well within it.
SETTLE = 1.5


class Program:
    """What the tests read of a started program, whichever build it is of: its windows, its
    output, its end. A subclass says which processes are the program's and how it is stopped."""

    # How the program writes a file's path in what it shows.
    SEPARATOR = "/"

    def _start(self, argv: list[str], display: Display, cwd: Path, logs: Path,
               env: dict[str, str], **popen) -> None:
        self.display = display
        logs.mkdir(parents=True, exist_ok=True)
        name = uuid.uuid4().hex
        self.stdout_path = logs / f"{name}.stdout"
        self.stderr_path = logs / f"{name}.stderr"
        with open(self.stdout_path, "wb") as out, open(self.stderr_path, "wb") as err:
            # Its own session: a Ctrl-C meant for the test runner reaches the runner, which
            # then ends the program in order, instead of racing it.
            self.proc = subprocess.Popen(argv, cwd=cwd, env=env, stdin=subprocess.DEVNULL,
                                         stdout=out, stderr=err,
                                         **{"start_new_session": True, **popen})

    def running(self) -> bool:
        return self.proc.poll() is None

    def stderr(self) -> str:
        return self.stderr_path.read_bytes().decode("utf-8", "replace")

    def owns(self, pid: Optional[int]) -> bool:
        raise NotImplementedError

    def pids(self) -> list[int]:
        raise NotImplementedError

    def stop(self) -> None:
        raise NotImplementedError

    def error_texts(self) -> list[str]:
        """The texts of the error boxes it showed, in order."""
        raise NotImplementedError

    def path_text(self, path: Path) -> str:
        """A path as the program names it to the user."""
        return str(Path(path).resolve())

    def windows(self, title: Optional[str] = None) -> list[Window]:
        return self.display.find_windows(title, self.owns)

    def shown(self, title: Optional[str] = None) -> list[Window]:
        return [w for w in self.windows(title) if w.viewable()]

    def popups(self) -> list[Window]:
        return self.display.popups(self.owns)

    def wait_for_window(self, title: str = TITLE, timeout: float = 60,
                        viewable: bool = True) -> Window:
        """Its first window with the title (mapped, unless told otherwise). Fails at once, with
        the program's output, if the program ends meanwhile."""
        def found():
            for window in self.windows(title):
                if not viewable or window.viewable():
                    return window
            if not self.running():
                raise AssertionError(f"the program ended with {self.proc.returncode} before "
                                     f"showing {title!r}: {self.stderr()[-2000:]}")
            return None

        return wait_until(found, timeout, f"the program's window {title!r}")

    def wait_for_error_texts(self, timeout: float, what: str = "an error",
                             meanwhile: Optional[Callable[[], None]] = None) -> list[str]:
        """The texts of its error boxes, once it has shown one. Fails at once, with the
        program's output, if the program ends meanwhile (waiting on would only say time ran
        out), or where ``meanwhile``, asked at each look, fails."""
        def shown():
            if meanwhile:
                meanwhile()
            texts = self.error_texts()
            if not texts and not self.running():
                raise AssertionError(f"the program ended with {self.proc.returncode} before "
                                     f"{what}: {self.stderr()[-2000:]}")
            return texts

        return wait_until(shown, timeout, what)

    def wait_exit(self, timeout: float = DEFAULT_TIMEOUT) -> int:
        return self.proc.wait(timeout)

    def __enter__(self) -> "Program":
        return self

    def __exit__(self, *exc) -> None:
        """Stopped at the end of the block: a program on a display of a test's own ends before
        its display goes (``launch`` stops it again, which does nothing)."""
        self.stop()


class WineProgram(Program):
    """A Windows program started with ``wine``, stopped by PID.

    Its windows are told from other Wine programs' by a token in the environment: Wine hands the
    Unix environment down to the Windows processes it spawns, and each window's _NET_WM_PID is
    the Unix PID of the process that owns it.
    """

    TOKEN = "SNIMAR_E2E_PROGRAM"
    SEPARATOR = "\\"

    def __init__(self, exe, display: Display, prefix: WinePrefix, cwd: Path, logs: Path,
                 args: tuple[str, ...] = (), locale: str = "ru_RU.UTF-8",
                 env: Optional[dict[str, str]] = None):
        prefix.prepare_desktop(display)
        full_env = prefix.env(locale, display.name)
        # Wine writes each message box's text to its log under this channel: error_texts.
        full_env["WINEDEBUG"] = "-all,+msgbox"
        full_env.update(env or {})
        self.token = uuid.uuid4().hex
        full_env[self.TOKEN] = self.token
        self._owners: dict[int, bool] = {}
        self._start(["wine", str(exe), *args], display, cwd, logs, full_env)

    def _ours(self, process: psutil.Process) -> bool:
        environ = environ_of(process)
        return environ is not None and environ.get(self.TOKEN) == self.token and \
            program_name(process) not in SYSTEM_PROCESSES

    def owns(self, pid: Optional[int]) -> bool:
        """Whether a process is this program or a Windows child of it."""
        if pid is None:
            return False
        if pid == self.proc.pid:
            return True
        if pid not in self._owners:
            try:
                self._owners[pid] = self._ours(psutil.Process(pid))
            except psutil.Error:
                return False
        return self._owners[pid]

    def pids(self) -> list[int]:
        """Its live processes: itself and its children (a program started through a launcher
        is a child of it), not the prefix-wide services it happened to start."""
        return [p.pid for p in psutil.process_iter() if self._ours(p)]

    def stop(self) -> None:
        """Ends the program and any Windows child it spawned, by PID; the Wine server cleans up
        their windows."""
        for pid in self.pids():
            try:
                psutil.Process(pid).send_signal(signal.SIGKILL)
            except psutil.Error:
                pass
        if self.proc.poll() is None:
            self.proc.kill()
        self.proc.wait(DEFAULT_TIMEOUT)

    def error_texts(self) -> list[str]:
        return message_box_texts(self.stderr())

    def path_text(self, path: Path) -> str:
        return windows_path(path)


class NativeProgram(Program):
    """The native Linux build, started directly in its folder and stopped by PID. Its windows
    are those of its PID (an X window's _NET_WM_PID, the client sway names); it writes each
    error it shows to stderr as one line "Снимарь: <text>". It runs on the display's window
    system alone, as the display says (``Screen.program_env``: an X display, or sway's Wayland
    display and its user). ``popen`` are further options of its Popen (another user's)."""

    def __init__(self, exe, display: Screen, cwd: Path, logs: Path, locales: Path,
                 args: tuple[str, ...] = (), locale: str = "ru_RU.UTF-8",
                 env: Optional[dict[str, str]] = None, popen: Optional[dict] = None):
        ensure_locale(locales, locale)
        exe, locales = display.install(exe, locales, locale)
        full_env = dict(os.environ)
        # Whatever desktop runs the tests: the display's own settings, else a test's.
        for variable in ("DISPLAY", "WAYLAND_DISPLAY", "XDG_SESSION_TYPE"):
            full_env.pop(variable, None)
        full_env.update(display.program_env())
        full_env.update(LC_ALL=locale, LANG=locale, LOCPATH=str(locales))
        full_env.update(env or {})
        self._start([str(exe), *args], display, display.give(cwd), logs, full_env,
                    **{**display.program_popen(), **(popen or {})})

    def owns(self, pid: Optional[int]) -> bool:
        return pid is not None and pid == self.proc.pid

    def pids(self) -> list[int]:
        return [self.proc.pid] if self.running() else []

    def stop(self) -> None:
        stop_process(self.proc, grace=5)

    def error_texts(self) -> list[str]:
        """As the lines have them: a control character in a text is escaped ("\\n")."""
        prefix = f"{TITLE}: "
        return [line[len(prefix):] for line in self.stderr().splitlines()
                if line.startswith(prefix)]


def error_boxes(program: Program, window: Window) -> list[Window]:
    """Shown windows titled like the program, besides its main one."""
    return [w for w in program.shown(TITLE) if w != window]


# The native error box's OK button, as a message box lays it out at 96 dpi: centred, 23 px high,
# 12 px above the bottom edge.
OK_HEIGHT, OK_MARGIN = 23, 12
# How close_error_box closes a box when not with a key.
CLICK_ON_OK = "click on OK"


def click_ok(box: Window) -> None:
    """Clicks the middle of the native error box's OK button."""
    size = box.geometry()
    box.click(size.width // 2, size.height - OK_MARGIN - OK_HEIGHT // 2)


def press_for_error_box(program: Program, window: Window, geometry: Geometry,
                        keys: str = "F12", answer: Optional[Callable[[], None]] = None,
                        timeout: float = 30) -> tuple[Window, float, float]:
    """Presses the keys in the main window and waits for an error box, the main window back at
    ``geometry``: (box, time just before the press, time the box was seen). ``answer`` is
    called after the press, as for ``press_for_shot``."""
    window.activate()
    pressed = time.time()
    window.display.key(keys)
    if answer is not None:
        answer()
    box = wait_until(lambda: error_boxes(program, window), timeout, "an error box")[0]
    seen = time.time()
    assert_back_at(window, geometry)
    return box, pressed, seen


def assert_one_error_box(program: Program, window: Window, box: Window) -> None:
    """After a while the box is still the program's only one: a dialog, transient for the main
    window. sway tells neither of a Wayland window (the parent and the modality stay between the
    program and the compositor): there the box is a Wayland window of the program's own, of the
    main window's application, that holds the focus."""
    time.sleep(SETTLE)
    assert error_boxes(program, window) == [box]
    if DESKTOP == SWAY:
        container, main = box.container(), window.container()
        assert container is not None and main is not None
        assert container["shell"] == "xdg_shell", container
        assert (container["pid"], container["app_id"]) == (program.proc.pid, main["app_id"])
        assert box.has_focus()
        return
    assert "_NET_WM_WINDOW_TYPE_DIALOG" in box.types()
    assert box.transient_for() == window.wid


def close_error_box(program: Program, window: Window, box: Window, close: str = "Return",
                    settle: float = SETTLE, reports: int = 1) -> None:
    """Closes the box with a key, or with ``CLICK_ON_OK``; after ``settle`` seconds no other box
    has come and the program has reported nothing more than its ``reports`` errors."""
    if close == CLICK_ON_OK:
        click_ok(box)
    else:
        box.key(close)
    box.wait_hidden()
    time.sleep(settle)
    assert error_boxes(program, window) == [], "a second box"
    assert len(program.error_texts()) == reports


# -- files --------------------------------------------------------------------------------------


def files(folder: Path) -> set[Path]:
    return {p for p in Path(folder).iterdir() if p.is_file()}


def wait_for_new_files(folder: Path, before: set[Path], count: int = 1,
                       timeout: float = DEFAULT_TIMEOUT) -> list[Path]:
    """At least ``count`` files not in ``before``, sorted. Appearing is not being complete:
    pair it with ``wait_for_file``."""
    def new():
        fresh = sorted(files(folder) - before)
        return fresh if len(fresh) >= count else None

    return wait_until(new, timeout, f"{count} new file(s) in {folder}")


def wait_for_file(path: Path, size: Optional[int] = None, timeout: float = DEFAULT_TIMEOUT,
                  settle: float = 0.3) -> int:
    """The size of a file once it is complete: at ``size`` bytes when given, else non-empty and
    unchanged in size and time for ``settle`` seconds."""
    last: list = [None, 0.0]

    def done():
        try:
            info = path.stat()
        except FileNotFoundError:
            last[0] = None
            return None
        if size is not None:
            return info.st_size == size
        now, state = time.monotonic(), (info.st_size, info.st_mtime_ns)
        if state != last[0]:
            last[0], last[1] = state, now
            return None
        return info.st_size > 0 and now - last[1] >= settle

    wait_until(done, timeout, f"{path} to be complete" + (f" at {size} bytes" if size else ""))
    return path.stat().st_size


def press_for_shot(window: Window, folder: Path, keys: str = "F12",
                   size: Optional[int] = None,
                   answer: Optional[Callable[[], None]] = None) -> tuple[Path, float, float]:
    """Presses the keys and waits for the one new file to be complete: (file, time just before
    the press, time it was seen). ``answer`` is called after the press: the desktop's question
    answered, say."""
    before = files(folder)
    window.activate()
    pressed = time.time()
    window.display.key(keys)
    if answer is not None:
        answer()
    new = wait_for_new_files(folder, before)
    seen = time.time()
    assert len(new) == 1, f"{keys} wrote {[p.name for p in new]}"
    d = window.display
    wait_for_file(new[0], size or bmp_size(d.width, d.height, 32))
    return new[0], pressed, seen


def press_for_named_shot(window: Window, folder: Path, geometry: Geometry,
                         locale: str = "ru_RU.UTF-8", **press) -> Path:
    """``press_for_shot``, and then: the file is named after a second from the press to the file
    seen, and the window is back at ``geometry``. The file."""
    path, pressed, seen = press_for_shot(window, folder, **press)
    shot_base(path.name, locale, pressed, seen)
    assert_back_at(window, geometry)
    return path


def shot_name(locale: str, moment: time.struct_time, build: str = BUILD) -> str:
    """The file name the program gives a shot taken at ``moment`` under ``locale``. In en_US
    Windows writes month, day and hour unpadded; glibc's en_US pads them."""
    if locale.startswith("ru_RU"):
        return time.strftime("%d.%m.%Y.%H.%M.%S", moment) + ".jpeg"
    if locale.startswith("en_US"):
        hour = moment.tm_hour % 12 or 12
        marker = "AM" if moment.tm_hour < 12 else "PM"
        width = 0 if build == WINDOWS else 2
        return (f"{moment.tm_mon:0{width}}.{moment.tm_mday:0{width}}.{moment.tm_year}."
                f"{hour:0{width}}.{moment.tm_min:02}.{moment.tm_sec:02} {marker}.jpeg")
    raise ValueError(f"no name rule for {locale}")


def shot_names(locale: str, first: float, last: float) -> dict[str, int]:
    """Name -> second for every whole second from ``first`` to ``last``."""
    return {shot_name(locale, time.localtime(second)): second
            for second in range(int(first), int(last) + 1)}


def numbered(name: str, number: int) -> str:
    """"a.jpeg" -> "a (2).jpeg": a later shot whose name is taken."""
    stem, _, extension = name.rpartition(".")
    return f"{stem} ({number}).{extension}" if number > 1 else name


def shot_base(name: str, locale: str, first: float, last: float, number: int = 1) -> str:
    """The un-numbered name of the second the file is named after; fails if it is no such."""
    names = {numbered(n, number): n for n in shot_names(locale, first, last)}
    assert name in names, (
        f"{name!r} is not a {locale} name (numbered {number}) of a second from "
        f"{time.strftime('%H:%M:%S', time.localtime(first))} to "
        f"{time.strftime('%H:%M:%S', time.localtime(last))}: expected one of {sorted(names)}")
    return names[name]


def bmp_size(width: int, height: int, bits: int) -> int:
    return BMP_HEADER + (width * bits + 31) // 32 * 4 * height


def bmp_header(path: Path) -> dict[str, object]:
    """The header fields a test compares, by name (a failure then lists them all)."""
    data = path.read_bytes()[:BMP_HEADER]
    (magic, size, _, _, offset, info, width, height, planes, bits,
     compression) = struct.unpack("<2sIHHIIiiHHI", data[:34])
    return {"magic": magic, "size field": size, "offset": offset, "info size": info,
            "width": width, "height": height, "planes": planes, "bits": bits,
            "compression": compression}


def rgb(path: Path) -> numpy.ndarray:
    """A picture file (PNG, JPEG, BMP) as an RGB array."""
    with Image.open(path) as picture:
        return numpy.asarray(picture.convert("RGB"))


def pattern(width: int, height: int) -> numpy.ndarray:
    """Every pixel different from its neighbours, no two rows or columns alike."""
    y, x = numpy.mgrid[0:height, 0:width]
    return numpy.stack([(x * 7) % 256, (y * 5) % 256, (x + 3 * y) % 256], axis=2).astype(numpy.uint8)


def differing_pixels(a: numpy.ndarray, b: numpy.ndarray) -> int:
    return int(numpy.count_nonzero((a != b).any(axis=2)))


def assert_same_picture(picture: numpy.ndarray, expected: numpy.ndarray, keep: Path,
                        what: str) -> None:
    """The shot is ``expected`` pixel for pixel. When not, both are kept to look at, as
    ``keep``-shot.png and ``keep``-expected.png."""
    same = picture.shape == expected.shape and differing_pixels(picture, expected) == 0
    if not same:
        save_png(picture, keep.with_name(f"{keep.name}-shot.png"))
        save_png(expected, keep.with_name(f"{keep.name}-expected.png"))
    assert same, f"the shot is not {what}"


def mean_difference(a: numpy.ndarray, b: numpy.ndarray) -> float:
    """Mean difference per channel."""
    return float(numpy.abs(a.astype(int) - b.astype(int)).mean())


def is_blue(pixels: numpy.ndarray) -> numpy.ndarray:
    """The program's blue, antialiased edges included; white and grey are not."""
    red, green, blue = (pixels[..., i].astype(int) for i in range(3))
    return (blue >= 90) & (blue > red + 40) & (blue > green + 20)


def blue_columns(pixels: numpy.ndarray, left: int, top: int, right: int,
                 bottom: int) -> numpy.ndarray:
    """The x of every blue pixel inside [left, right) x [top, bottom), clipped to the picture."""
    left, top = max(left, 0), max(top, 0)
    _, xs = numpy.nonzero(is_blue(pixels[top:bottom, left:right]))
    return xs + left


def save_png(pixels: numpy.ndarray, path: Path) -> Path:
    path.parent.mkdir(parents=True, exist_ok=True)
    Image.fromarray(pixels).save(path)
    return path


def message_box_texts(stderr: str) -> list[str]:
    """The texts of the message boxes a program showed, from Wine's "+msgbox" trace (set
    WINEDEBUG=-all,+msgbox). Wine quotes with debugstr_w (\\xxxx for other characters) and cuts
    a long text short ("..." after the closing quote)."""
    simple = {"n": "\n", "r": "\r", "t": "\t", "0": "\0"}

    def unquote(match: re.Match) -> str:
        code = match.group(1)
        return chr(int(code, 16)) if len(code) == 4 else simple.get(code, code)

    return [re.sub(r"\\([0-9a-fA-F]{4}|.)", unquote, found.group(1)) for found in
            re.finditer(r'trace:msgbox:MSGBOX_OnInit L"((?:[^"\\]|\\.)*)"', stderr)]


def windows_path(path: Path) -> str:
    """How Wine names a Unix path through its Z: drive."""
    return "Z:" + str(path.resolve()).replace("/", "\\")


def assert_back_at(window: Window, geometry) -> None:
    """The window is mapped again where it was, at its size (Wine maps asynchronously)."""
    window.wait_geometry(lambda now: now == geometry)


def assert_still(folder: Path, expected: set[Path]) -> None:
    """After a while, the folder holds exactly the expected files."""
    time.sleep(SETTLE)
    assert files(folder) == expected


def wait_scaled_about(about: Window, h: int) -> Geometry:
    """Waits for the About window at the size of its layout scaled by h / 13, at least as wide
    (it grows for a text that needs it) and as high, unless the screen is too low for that:
    the window manager then shrinks it to the screen."""
    from design import ABOUT_CLIENT, DESIGN_TEXT_HEIGHT, mul_div
    width, height = (mul_div(side, h, DESIGN_TEXT_HEIGHT) for side in ABOUT_CLIENT)
    screen = about.display.height
    # A Wayland window is a whole number of the compositor's units, each of ``scale`` output
    # pixels: a side of the layout that is none (649 at 1.5, 835 at 2) is given a whole number of
    # them, a pixel shorter or longer (the program makes the About 432 units high at 1.5, 648
    # pixels; 418 at 2, 836). sway shrinks no window to the screen.
    slack = 1 if DESKTOP == SWAY else 0

    def scaled(g: Geometry) -> bool:
        bottom = about.frame()[3]
        return g.width >= width - slack and (abs(g.height - height) <= slack or
                                             (g.height < height and bottom == screen))

    return about.wait_geometry(scaled)
