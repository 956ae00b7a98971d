"""Shared pieces of the start-up and About window tests: the program's design numbers, a test
case that starts the program in a fresh working folder, and picture helpers."""

from __future__ import annotations

import os
import re
import stat
import tempfile
import time
import unittest
from pathlib import Path
from typing import Callable, Optional

import harness

MAIN_TITLE = "Снимарь"
ABOUT_TITLE = "О программе"
SETTINGS_TITLE = "Настройки"

# Client sizes and control places at 96 dpi, in client coordinates: (x, y, width, height).
MAIN_CLIENT = (345, 160)
ABOUT_CLIENT = (339, 402)
IMAGE4 = (247, 9, 38, 33)   # arrows: to the tray
IMAGE1 = (291, 8, 41, 33)   # "i": the About window
IMAGE5 = (217, 114, 46, 41)  # arrows again, no action
MAIN_TEXT_ROWS = (48, 70, 92, 114)  # each 16 high, from x=8
TEXT_LEFT = 8
# The font height every place is designed for; another one scales the whole layout.
DESIGN_TEXT_HEIGHT = 13

# The About window's texts: (left, top, width, height) of each label.
ABOUT_LABELS = {
    "Снимарь 1.1": (120, 16, 94, 16),
    "2012": (152, 38, 28, 16),
    "По заказу": (136, 263, 57, 16),
}
# The address row and the two black pictures that cover its ends.
ADDRESS_ROWS = (320, 350)
ADDRESS_LEFT_COVER = (0, 296, 113, 105)
ADDRESS_RIGHT_COVER = (232, 296, 105, 105)
HOME_PAGE = "https://www.example.org/"

RESOURCES = Path(__file__).resolve().parents[2] / "resources"

# "Nothing happened" is asserted after this long; anything the program does on a key or a click
# shows well within it.
SETTLE = 1.5


def mul_div(number: int, numerator: int, denominator: int) -> int:
    """Windows' MulDiv for the non-negative values of a layout: rounds half away from zero."""
    return (number * numerator * 2 + denominator) // (denominator * 2)


def scale(box: tuple[int, ...], text_height: int) -> tuple[int, ...]:
    return tuple(mul_div(value, text_height, DESIGN_TEXT_HEIGHT) for value in box)


def is_blue(pixel: tuple[int, int, int]) -> bool:
    """The program's blue, antialiased edges included; white and grey are not."""
    red, green, blue = pixel
    return blue >= 90 and blue > red + 40 and blue > green + 20


def is_black(pixel: tuple[int, int, int]) -> bool:
    return max(pixel) <= 12


def blue_points(image: harness.Image, left: int, top: int, right: int,
                bottom: int) -> list[tuple[int, int]]:
    """Blue pixels inside [left, right) x [top, bottom), clipped to the picture."""
    left, top = max(left, 0), max(top, 0)
    right, bottom = min(right, image.width), min(bottom, image.height)
    return [(x, y) for y in range(top, bottom) for x in range(left, right)
            if is_blue(image.pixel(x, y))]


def picture_difference(shown: harness.Image, x: int, y: int, source: harness.Image,
                       width: int, height: int) -> float:
    """Mean difference per channel between ``source`` (its top-left width x height part) and
    what ``shown`` has at (x, y)."""
    width, height = min(width, source.width), min(height, source.height)
    part = shown.crop(x, y, width, height)
    expected = source.crop(0, 0, width, height)
    return sum(abs(a - b) for a, b in zip(part.rgb, expected.rgb)) / len(part.rgb)


def resource_picture(name: str) -> harness.Image:
    return harness.Image.from_file(RESOURCES / name)


def save_png(image: harness.Image, path: Path) -> Path:
    """Writes a picture as PNG (through ImageMagick), creating the folder."""
    path.parent.mkdir(parents=True, exist_ok=True)
    header = f"P6\n{image.width} {image.height}\n255\n".encode()
    harness.run(["convert", "ppm:-", f"png:{path}"], input_bytes=header + image.rgb, timeout=30)
    return path


def artifacts_folder() -> Path:
    return Path(os.environ.get("SNIMAR_ARTIFACTS") or
                Path(tempfile.gettempdir()) / "snimar-e2e-artifacts")


def frame_extents(window: harness.Window) -> tuple[int, int, int, int]:
    """(left, right, top, bottom) the window manager's frame adds around the client area."""
    output = window.session.x("xprop", "-id", hex(window.wid), "_NET_FRAME_EXTENTS",
                              check=False).decode("utf-8", "replace")
    numbers = re.findall(r"\d+", output.partition("=")[2])
    if len(numbers) != 4:
        return 0, 0, 0, 0
    left, right, top, bottom = (int(n) for n in numbers)
    return left, right, top, bottom


def frame_box(window: harness.Window) -> tuple[int, int, int, int]:
    """The window with its frame, in root coordinates: (left, top, right, bottom)."""
    geometry = window.geometry()
    left, right, top, bottom = frame_extents(window)
    return (geometry.x - left, geometry.y - top, geometry.x + geometry.width + right,
            geometry.y + geometry.height + bottom)


def stays_viewable(window: harness.Window, seconds: float) -> bool:
    """Whether the window is mapped at every poll for ``seconds``: a brief hide shows too."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if not window.is_viewable():
            return False
        time.sleep(harness.POLL_INTERVAL)
    return True


def focus_by_click(window: harness.Window, x: int, y: int, timeout: float = 30.0) -> None:
    """Clicks a spot of the window that does nothing, and waits until it has the focus.

    ``Window.activate`` is not enough once a second window of the program has appeared: the
    window manager may still call the first one active while Wine already routes the keyboard
    to the new one; only a real click makes both agree again. The focus must then hold for a
    moment: a window mapped just before can still take it a little later (then click again).
    """
    session = window.session
    window.click(x, y)  # even if X already calls it focused: Wine may not agree
    last_click = [time.monotonic()]
    focused_since: list[Optional[float]] = [None]

    def focused() -> bool:
        now = time.monotonic()
        if session.active_window_id() == window.wid and session.focus_window_id() == window.wid:
            if focused_since[0] is None:
                focused_since[0] = now
            return now - focused_since[0] >= 0.3
        focused_since[0] = None
        if now - last_click[0] >= 1.0:
            last_click[0] = now
            window.click(x, y)
        return False

    harness.wait_until(focused, timeout, f"{window} to take the focus")


class UrlRecorder:
    """An ``xdg-open`` stand-in, first on the program's PATH: Wine hands URLs to it, and it
    only writes each call's arguments as a line."""

    def __init__(self, folder: Path):
        self.folder = folder
        self.log = folder / "opened.txt"
        script = folder / "xdg-open"
        script.write_text(f'#!/bin/sh\nprintf "%s\\n" "$*" >> "{self.log}"\n')
        script.chmod(script.stat().st_mode | stat.S_IXUSR | stat.S_IXGRP | stat.S_IXOTH)

    def env(self) -> dict[str, str]:
        return {"PATH": f"{self.folder}:{os.environ.get('PATH', '/usr/bin:/bin')}"}

    def lines(self) -> list[str]:
        try:
            return self.log.read_text(encoding="utf-8", errors="replace").splitlines()
        except FileNotFoundError:
            return []

    def wait_for_lines(self, count: int, timeout: float = 30.0) -> list[str]:
        return list(harness.wait_until(lambda: self.lines() if len(self.lines()) >= count
                                       else None, timeout, f"{count} opened address(es)"))


class ProgramTestCase(harness.SessionTestCase):
    """Shares the run's display and Wine server; every test gets its own working folder."""

    @classmethod
    def setUpClass(cls):
        cls.exe = os.environ.get("SNIMAR_EXE")
        if not cls.exe:
            raise unittest.SkipTest("SNIMAR_EXE is not set: run through ctest")
        super().setUpClass()

    def setUp(self):
        folder = tempfile.TemporaryDirectory(prefix="snimar-cwd-")
        self.addCleanup(folder.cleanup)
        self.cwd = Path(folder.name)

    def start(self, env: Optional[dict[str, str]] = None) -> tuple[harness.App, harness.Window]:
        """Starts the program (stopped again at the end of the test) and waits for its window."""
        app = harness.App(self.exe, self.session, self.prefix, cwd=self.cwd, env=env)
        self.addCleanup(app.__exit__, None, None, None)
        app.start()
        return app, app.wait_for_window(MAIN_TITLE)

    def files(self) -> set[Path]:
        return harness.list_files(self.cwd)

    def assert_ends_cleanly(self, app: harness.App) -> None:
        self.assertEqual(app.wait_exit(30), 0)
        harness.wait_until(lambda: not app.pids(), 15, "the program's processes to end")

    def assert_nothing_written(self, before: set[Path]) -> None:
        self.assertEqual(sorted(self.files() - before), [])

    def wait_condition(self, condition: Callable[[], object], what: str,
                       timeout: float = 30.0) -> object:
        return harness.wait_until(condition, timeout, what)
