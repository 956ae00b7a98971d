"""What the screenshot and tray tests share: the program's start, shot files and their names.

A test class derived from ``ProgramTestCase`` shares the run's display and Wine prefix
(session.py exports them) and starts the program in a fresh folder per test.
"""

from __future__ import annotations

import contextlib
import os
import re
import struct
import subprocess
import sys
import tempfile
import time
import unittest
from dataclasses import dataclass
from pathlib import Path
from typing import Optional

sys.path.insert(0, str(Path(__file__).resolve().parent))

import harness  # noqa: E402  (the folder is put on the path just above)

TITLE = "Снимарь"
LOCALES = ("ru_RU.UTF-8", "en_US.UTF-8")
BMP_HEADER = 54

# Design coordinates (96 dpi, client area) of the pictures that react, or must not, to clicks.
IMAGE4_CENTRE = (247 + 38 // 2, 9 + 33 // 2)
IMAGE5_CENTRE = (217 + 46 // 2, 114 + 41 // 2)

# Long enough for a window manager or Wine to act on something it was asked before.
SETTLE = 1.5


def shot_name(locale: str, moment: time.struct_time) -> str:
    """The file name the program gives a shot taken at ``moment`` under ``locale``."""
    if locale.startswith("ru_RU"):
        return time.strftime("%d.%m.%Y.%H.%M.%S", moment) + ".jpeg"
    if locale.startswith("en_US"):
        hour = moment.tm_hour % 12 or 12
        marker = "AM" if moment.tm_hour < 12 else "PM"
        return (f"{moment.tm_mon}.{moment.tm_mday}.{moment.tm_year}."
                f"{hour}.{moment.tm_min:02}.{moment.tm_sec:02} {marker}.jpeg")
    raise ValueError(f"no name rule for {locale}")


def shot_names(locale: str, first: float, last: float) -> dict[str, int]:
    """Name -> second for every whole second from ``first`` to ``last`` (Unix times)."""
    return {shot_name(locale, time.localtime(second)): second
            for second in range(int(first), int(last) + 1)}


def numbered(name: str, number: int) -> str:
    """"a.jpeg" -> "a (2).jpeg": how a second shot with a taken name is called."""
    stem, dot, extension = name.rpartition(".")
    return f"{stem} ({number}).{extension}" if number > 1 else name


def row_bytes(width: int, bits: int) -> int:
    return ((width * bits + 31) // 32) * 4


@dataclass
class Bmp:
    """The header fields of a BMP file with a 40-byte info header, and its bytes."""

    data: bytes

    def __post_init__(self) -> None:
        if len(self.data) < BMP_HEADER:
            raise AssertionError(f"only {len(self.data)} bytes, shorter than a BMP header")
        (self.magic, self.size_field, self.reserved1, self.reserved2, self.offset,
         self.info_size, self.width, self.height, self.planes, self.bits, self.compression,
         self.image_size) = struct.unpack("<2sIHHIIiiHHII", self.data[:38])

    @staticmethod
    def read(path: Path) -> "Bmp":
        return Bmp(path.read_bytes())

    def header(self) -> dict[str, object]:
        """The fields a test compares, by name (a failure then lists them all)."""
        return {"magic": self.magic, "size field": self.size_field, "offset": self.offset,
                "info size": self.info_size, "width": self.width, "height": self.height,
                "planes": self.planes, "bits": self.bits, "compression": self.compression}

    def image(self) -> harness.Image:
        """The pixels of a 32-bit, bottom-up file as a top-down RGB picture."""
        if self.bits != 32 or self.height <= 0:
            raise AssertionError(f"cannot read pixels of {self.header()}")
        stride = self.width * 4
        rgb = bytearray(self.width * self.height * 3)
        for y in range(self.height):
            start = self.offset + (self.height - 1 - y) * stride
            row = self.data[start:start + stride]
            out = y * self.width * 3
            rgb[out:out + self.width * 3:3] = row[2::4]
            rgb[out + 1:out + self.width * 3:3] = row[1::4]
            rgb[out + 2:out + self.width * 3:3] = row[0::4]
        return harness.Image(self.width, self.height, bytes(rgb))


def differing_pixels(a: harness.Image, b: harness.Image,
                     box: Optional[tuple[int, int, int, int]] = None) -> int:
    """How many pixels of the box (x, y, width, height; default all) differ between a and b."""
    x, y, width, height = box or (0, 0, a.width, a.height)
    count = 0
    for row in range(y, y + height):
        start_a = (row * a.width + x) * 3
        start_b = (row * b.width + x) * 3
        line_a = a.rgb[start_a:start_a + width * 3]
        line_b = b.rgb[start_b:start_b + width * 3]
        if line_a != line_b:
            count += sum(line_a[i:i + 3] != line_b[i:i + 3] for i in range(0, width * 3, 3))
    return count


def save_picture(image: harness.Image, name: str) -> Optional[Path]:
    """Keeps a picture as PNG in $SNIMAR_ARTIFACTS (for a failure's report); None if unset."""
    folder = os.environ.get("SNIMAR_ARTIFACTS")
    if not folder:
        return None
    target = Path(folder) / f"{name}.png"
    target.parent.mkdir(parents=True, exist_ok=True)
    ppm = f"P6\n{image.width} {image.height}\n255\n".encode() + image.rgb
    harness.run(["convert", "ppm:-", f"png:{target}"], input_bytes=ppm, timeout=60)
    return target


@contextlib.contextmanager
def patterned_root(session: harness.Session):
    """A fine two-colour grid on the root window: unlike the program's black window, and any
    shift or scaling of a screen copy shows."""
    session.x("xsetroot", "-mod", "7", "5", "-fg", "#ff8000", "-bg", "#208040")
    try:
        yield
    finally:
        session.x("xsetroot", "-solid", "black", check=False)


def _icon_columns(image: harness.Image) -> list[int]:
    """Columns of the tray's picture holding anything but its background colour."""
    background = image.pixel(image.width - 1, image.height - 1)
    return [x for x in range(image.width)
            if any(image.pixel(x, y) != background for y in range(image.height))]


def tray_icon_count(session: harness.Session) -> int:
    """Icons shown in Wine's tray window (0 when it is gone or unmapped); Wine lays them out
    in a row, one small-icon cell (16 px and a 2 px border each side) apiece."""
    cell = 20
    for window in session.find_windows("Wine System Tray"):
        try:
            if not window.is_viewable():
                continue
            columns = _icon_columns(window.grab())
        except harness.HarnessError:
            continue  # unmapped or destroyed between the two looks
        if columns:
            return columns[-1] // cell + 1
    return 0


def decode_debugstr(text: str) -> str:
    """Undoes Wine's debugstr_w quoting: \\xxxx for other characters, \\\\, \\", \\n ..."""
    simple = {"n": "\n", "r": "\r", "t": "\t", "\\": "\\", '"': '"', "0": "\0"}

    def one(match: "re.Match[str]") -> str:
        code = match.group(1)
        return chr(int(code, 16)) if len(code) == 4 else simple.get(code, code)

    return re.sub(r"\\([0-9a-fA-F]{4}|.)", one, text)


def message_box_texts(stderr: str) -> list[str]:
    """The texts of the message boxes a program showed, from Wine's "+msgbox" trace.

    Wine cuts a long text short in its trace ("..." after the closing quote).
    """
    return [decode_debugstr(match.group(1))
            for match in re.finditer(r'trace:msgbox:MSGBOX_OnInit L"((?:[^"\\]|\\.)*)"', stderr)]


def windows_path(path: Path) -> str:
    """How Wine names a Unix path through its Z: drive."""
    return "Z:" + str(path.resolve()).replace("/", "\\")


@unittest.skipUnless(os.environ.get("SNIMAR_EXE") and os.environ.get(harness.ENV_WINEPREFIX),
                     "needs SNIMAR_EXE and a test session (run through session.py and ctest)")
class ProgramTestCase(harness.SessionTestCase):
    """Shares the run's display and Wine prefix; starts the program in a fresh folder."""

    @classmethod
    def setUpClass(cls) -> None:
        super().setUpClass()
        cls.logs = Path(cls.enterClassContext(
            tempfile.TemporaryDirectory(prefix="snimar-shot-logs-")))
        cls.exe = os.environ["SNIMAR_EXE"]

    def new_folder(self, parent: Optional[str] = None) -> Path:
        folder = tempfile.mkdtemp(prefix="snimar-shot-", dir=parent)
        self.addCleanup(_remove_tree, Path(folder))
        return Path(folder)

    def start(self, cwd: Optional[Path] = None, locale: str = "ru_RU.UTF-8",
              env: Optional[dict[str, str]] = None,
              session: Optional[harness.Session] = None) -> tuple[harness.App, harness.Window]:
        """Starts the program (ended by PID when the test ends) and waits for its window."""
        cwd = cwd or self.new_folder()
        app = harness.App(self.exe, session or self.session, self.prefix, cwd=cwd,
                          locale=locale, env=env, log_dir=self.logs,
                          name=f"{self.id().rsplit('.', 1)[-1]}-{time.monotonic_ns()}")
        app.start()
        self.addCleanup(app.__exit__, None, None, None)
        try:
            window = app.wait_for_window(TITLE, 60)
        except BaseException:
            app.kill()
            raise
        return app, window

    def expected_size(self, session: Optional[harness.Session] = None, bits: int = 32) -> int:
        session = session or self.session
        return BMP_HEADER + row_bytes(session.width, bits) * session.height

    def press_and_wait_for_shot(self, window: harness.Window, folder: Path, keys: str = "F12",
                                size: Optional[int] = None) -> tuple[Path, float, float]:
        """Presses the keys and waits for the one new file to be complete.

        Returns the file, the time just before the press and the time it was seen.
        """
        before = harness.list_files(folder)
        window.activate()
        pressed = time.time()
        window.session.key(keys)
        new = harness.wait_for_new_files(folder, before, timeout=30)
        seen = time.time()
        self.assertEqual(len(new), 1, f"{keys} wrote {[p.name for p in new]}")
        harness.wait_for_file(new[0], size=size or self.expected_size(window.session),
                              timeout=30)
        return new[0], pressed, seen

    def assert_named_for(self, path: Path, locale: str, first: float, last: float,
                         number: int = 1) -> str:
        """The file is named after one second from ``first`` to ``last``; returns that name."""
        names = {numbered(name, number): name for name in shot_names(locale, first, last)}
        self.assertIn(path.name, names,
                      f"{path.name!r} is not a {locale} name of a second from "
                      f"{time.strftime('%H:%M:%S', time.localtime(first))} to "
                      f"{time.strftime('%H:%M:%S', time.localtime(last))} "
                      f"(numbered {number}); expected one of {sorted(names)}")
        return names[path.name]

    def assert_back_at(self, window: harness.Window, geometry: harness.Geometry) -> None:
        """The window is mapped again where it was, at its size (Wine maps asynchronously)."""
        try:
            window.wait_geometry(lambda now: now == geometry, timeout=30)
        except harness.WaitTimeout:
            self.fail(f"the window is not back as {geometry}: now {window.geometry()}")

    def wait_for_no_client_windows(self, timeout: float = 30) -> None:
        """Until a program ended before has no window left on the screen."""
        def clear() -> bool:
            return not [info for info in self.session.client_windows()
                        if harness.Window(self.session, info.wid).is_viewable()]

        with contextlib.suppress(harness.WaitTimeout):
            harness.wait_until(clear, timeout, "windows of earlier programs to go")


def _remove_tree(folder: Path) -> None:
    """Removes a test folder; one left unremovable (say, still mounted) is reported, not hidden."""
    if not folder.exists():
        return
    for path in sorted(folder.rglob("*"), reverse=True):
        if path.is_dir() and not path.is_symlink():
            path.rmdir()
        else:
            path.unlink()
    folder.rmdir()


def run_wine(prefix: harness.WinePrefix, session: harness.Session, *args: str,
             timeout: float = 60) -> subprocess.CompletedProcess:
    """A Windows console program run to completion on the session's display."""
    return harness.run(["wine", *args], env=prefix.env("ru_RU.UTF-8", session.display),
                       timeout=timeout, check=False)
