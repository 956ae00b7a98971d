"""Checks of the harness on sway without Xwayland (sway_display.py), with a window of the tests'
own (tools/WaylandProbe.c) that says what reaches it: the window found by its title with its
client area where the output shows it, clicks landing at their client coordinates, keys with
their modifiers, no key repeat, Alt+F4, a window followed when it hides and comes back, and a
native program started there as a Wayland client. At the output's scale 1, 2 and 1.5 (where sway
1.7 has its clients draw at 2 and scales their pictures down): every place is in the output's
own pixels."""

from __future__ import annotations

import math
import subprocess
import threading
from pathlib import Path
from typing import Callable, Iterator, Optional

import numpy
import psutil
import pytest

from builds import linux_only
from program import NativeProgram
from sway_display import SwayDisplay, SwayWindow
from xdisplay import stop_process, wait_until

pytestmark = linux_only

TITLE = "Проба"
# Odd, as the main window's width: sway centres it at half a pixel (sway_display.py).
WIDTH, HEIGHT = 301, 201
# What the probe prints for the modifier keys themselves.
MODIFIER_KEYS = {"Shift_L", "Control_L", "Alt_L", "Super_L"}


class Probe:
    """The probe window, run as the session's user; its output lines as they come."""

    def __init__(self, display: SwayDisplay, exe: Path, title: str, width: int, height: int):
        self.display, self.title = display, title
        self.lines: list[str] = []
        env = display.program_env()
        if "ASAN_OPTIONS" in env:
            # The tests' own tool leaves its few objects to its exit, whose code the tests read:
            # the sanitizer pass is for the program.
            env["ASAN_OPTIONS"] += ":detect_leaks=0"
        self.proc = subprocess.Popen(
            [str(display.session.install_tool(exe)), title, str(width), str(height)],
            env=env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
            stderr=subprocess.DEVNULL, **display.program_popen())
        self._reader = threading.Thread(target=self._read, daemon=True)
        self._reader.start()

    def _read(self) -> None:
        for line in self.proc.stdout:
            self.lines.append(line.decode().strip())

    def wait_for(self, condition: Callable[[list[str]], object], what: str):
        """Waits until ``condition`` holds of the lines so far; what it returned."""
        def check():
            found = condition(list(self.lines))
            if not found and self.proc.poll() is not None:
                # Ended: its last lines may still be on their way through the pipe.
                self._reader.join()
                found = condition(list(self.lines))
                if not found:
                    raise AssertionError(f"the probe ended with {self.proc.returncode} before "
                                         f"{what}: {self.lines}")
            return found

        return wait_until(check, what=what)

    def words(self, first: str) -> list[list[str]]:
        """The lines that start with ``first``, split into words."""
        return [line.split() for line in list(self.lines) if line.split()[:1] == [first]]

    def presses(self, kind: str) -> list[list[str]]:
        """The press lines of a kind ("key", "button"), the words after "press"."""
        return [words[2:] for words in self.words(kind) if words[1] == "press"]

    def window(self) -> SwayWindow:
        def shown() -> Optional[SwayWindow]:
            return next((w for w in self.display.find_windows(self.title,
                                                              lambda pid: pid == self.proc.pid)
                         if w.viewable()), None)

        return self.wait_for(lambda lines: shown(), f"the probe's window {self.title!r}")

    def stop(self) -> None:
        stop_process(self.proc)
        self._reader.join(10)


@pytest.fixture(scope="module", params=[1, 2, 1.5], ids=lambda scale: f"at {scale}")
def sway(request, tool) -> Iterator[SwayDisplay]:
    with SwayDisplay(tool("SNIMAR_WAYLAND_INPUT"), scale=request.param,
                     close_on_alt_f4=True) as display:
        yield display


@pytest.fixture
def probe(sway, tool) -> Iterator[Callable[..., tuple[Probe, SwayWindow]]]:
    """Starts probes: (probe, its window once shown, drawn at the scale sway asks of it)."""
    started: list[Probe] = []

    def start(width: int = WIDTH, height: int = HEIGHT) -> tuple[Probe, SwayWindow]:
        probe = Probe(sway, tool("SNIMAR_WAYLAND_PROBE"), TITLE, width, height)
        started.append(probe)
        scale = math.ceil(sway.scale)
        probe.wait_for(lambda lines: ["scale", str(scale)] in probe.words("scale"),
                       f"the probe drawn at {scale}")
        return probe, probe.window()

    yield start
    for probe in started:
        probe.stop()


def probe_picture(width: int, height: int) -> numpy.ndarray:
    """What the probe draws (tools/WaylandProbe.c), in buffer pixels."""
    ys, xs = numpy.mgrid[0:height, 0:width]
    return numpy.stack([xs % 256, ys % 256, (xs // 256 + 4 * (ys // 256)) * 16],
                       axis=2).astype(numpy.uint8)


def test_a_window_is_found_by_its_title_with_its_client_area_in_the_output_pixels(sway,
                                                                                  probe):
    started, window = probe()
    scale = sway.scale
    assert sway.find_windows(TITLE) == [window]
    assert sway.find_windows("Другое") == []
    assert (window.title, window.app_id, window.pid) == (TITLE, "wayland_probe",
                                                        started.proc.pid)
    g = window.geometry()
    assert g.viewable and (g.width, g.height) == (round(WIDTH * scale), round(HEIGHT * scale))
    # sway's frame around it, its title bar above: the probe asked for one.
    left, top, right, bottom = window.frame()
    assert left <= g.x and top < g.y and g.x + g.width <= right and g.y + g.height <= bottom
    if not scale.is_integer():
        return  # sway's scaling of the picture is no picture to compare with
    # The client area is where the output shows the probe's picture, pixel for pixel.
    expected = probe_picture(g.width, g.height)
    wait_until(lambda: numpy.array_equal(window.grab(), expected), what="the probe's picture "
               "in its client area")


@pytest.mark.parametrize("button, code", [(1, 272), (3, 273)])
def test_a_click_lands_at_its_client_coordinates(sway, probe, button, code):
    started, window = probe()
    scale = sway.scale
    g = window.geometry()
    spots = [(0, 0), (17, 9), (g.width - 1, g.height - 1), (g.width // 2, 1)]
    for count, (x, y) in enumerate(spots, 1):
        window.click(x, y, button)
        # Pressed and released.
        started.wait_for(lambda lines: len(started.words("button")) == 2 * count,
                         f"the click at {(x, y)}")
    landed = [(int(c), float(x) * scale, float(y) * scale)
              for c, x, y, _ in started.presses("button")]
    assert all(c == code for c, _, _ in landed), landed
    # Within the probe's two decimals of a surface pixel; at 1.5 within an output pixel, where
    # the window's corner lies inside one (sway_display.py).
    near = 0.02 if scale.is_integer() else 1
    assert all(abs(x - spot[0]) <= near and abs(y - spot[1]) <= near
               for (_, x, y), spot in zip(landed, spots)), (landed, spots)
    assert len(landed) == len(spots)


def test_clicks_one_after_another_at_one_spot_are_no_double_click(sway, probe):
    """As on X (test_harness.py), the reach in the surface's pixels (2 of them are 4 of the
    output's at scale 2): the times are the compositor's stamps on the presses, as the program
    sees them."""
    started, window = probe()
    near = int(2 * sway.scale)
    for x, y in [(40, 40), (40, 40), (40 + near, 40 - near)]:
        window.click(x, y)
    times = [int(words[3]) for words in started.wait_for(
        lambda lines: len(started.presses("button")) == 3 and started.presses("button"),
        "three clicks")]
    assert all(later - earlier > 500 for earlier, later in zip(times, times[1:])), times


# Keys as the tests name them, and the keysym and modifiers the window sees.
KEYS = [("F12", "F12", "-"), ("shift+F12", "F12", "shift"), ("ctrl+F12", "F12", "ctrl"),
        ("alt+F12", "F12", "alt"), ("super+F12", "F12", "super"),
        ("ctrl+shift+F12", "F12", "shift+ctrl"), ("a", "a", "-"), ("ctrl+s", "s", "ctrl"),
        ("Return", "Return", "-"), ("Escape", "Escape", "-"), ("space", "space", "-"),
        ("Tab", "Tab", "-"), ("F1", "F1", "-"), ("Print", "Print", "-"), ("F12", "F12", "-")]


def test_keys_reach_the_focused_window_with_their_modifiers_and_without_repeat(sway, probe):
    started, window = probe()
    window.activate()
    started.wait_for(lambda lines: "focus" in lines, "the keyboard's focus")
    for keys, _, _ in KEYS:
        sway.key(keys)

    def pressed(lines: list[str]) -> list[tuple[str, str]]:
        return [(sym, mods) for sym, mods in started.presses("key") if sym not in MODIFIER_KEYS]

    # The last key's release is the last line.
    started.wait_for(lambda lines: len(pressed(lines)) >= len(KEYS) and
                     started.words("key")[-1][:3] == ["key", "release", KEYS[-1][1]],
                     "every key")
    assert pressed(started.lines) == [(sym, mods) for _, sym, mods in KEYS]
    # Each let go, the modifiers too; and the window repeats none of them by itself.
    keys = started.words("key")
    assert sorted(w[2] for w in keys if w[1] == "press") == \
        sorted(w[2] for w in keys if w[1] == "release")
    assert [words[1] for words in started.words("repeat")] == ["0"]


def test_ctrl_alt_f12_never_reaches_a_window(sway, probe):
    """sway takes Ctrl+Alt+Fn as the switch to a virtual terminal, even headless: a test can
    never press it into the program."""
    started, window = probe()
    window.activate()
    sway.key("ctrl+alt+F12", "F12")
    started.wait_for(lambda lines: ["F12", "-"] in started.presses("key"), "the plain F12")
    assert [sym for sym, _ in started.presses("key") if sym not in MODIFIER_KEYS] == ["F12"]


def test_alt_f4_closes_the_focused_window(sway, probe):
    started, window = probe()
    window.activate()
    sway.key("alt+F4")
    assert started.proc.wait(30) == 0
    started.wait_for(lambda lines: "close" in lines, "the close request")
    assert [sym for sym, _ in started.presses("key")] == ["Alt_L"], "F4 reached the window"
    wait_until(lambda: not window.exists(), what="the window to go")


def test_a_window_that_hides_and_comes_back_is_followed_past_one_titled_alike(sway, probe):
    """The program steps aside for a shot, and its error box has its title: the window that
    comes back is the one that went, not another of the same title."""
    started, window = probe()
    _, other = probe(WIDTH // 2, HEIGHT // 2)
    place, first = window.geometry(), window.wid
    window.activate()
    sway.key("h")
    window.wait_hidden()
    assert other.viewable()
    window.wait_viewable()
    assert window.wid != first, "sway maps it in a new container"
    assert window.geometry() == place
    assert sway.find_windows(TITLE) == [other, window]
    assert other.geometry().width == round(WIDTH // 2 * sway.scale)


@pytest.mark.only_with(sway=(1,))
def test_the_output_scale_changes_the_client_area_in_output_pixels(sway, probe):
    started, window = probe()
    before = window.geometry()
    try:
        sway.set_scale(2)
        started.wait_for(lambda lines: ["scale", "2"] in started.words("scale"),
                         "the probe drawn at 2")
        window.wait_geometry(lambda g: (g.width, g.height) == (2 * WIDTH, 2 * HEIGHT))
        # Where the smaller layout still shows the whole window.
        window.move(40, 60)
        g = window.wait_geometry(lambda g: (g.x, g.y) == (40, 60))
        wait_until(lambda: numpy.array_equal(window.grab(), probe_picture(g.width, g.height)),
                   what="the probe's picture at 2")
    finally:
        sway.set_scale(1)
    window.move(before.x, before.y)
    window.wait_geometry(lambda g: g == before)


@pytest.mark.only_with(sway=(1, 2))  # at 1.5 sway shows the picture scaled
def test_a_pictured_background_shows_where_no_window_is_and_goes_afterwards(sway):
    with sway.patterned_root():
        screen = sway.grab()
        assert [tuple(screen[y, x]) for y, x in ((0, 0), (1, 1), (5, 7), (6, 8))] == \
            [(0xff, 0x80, 0x00), (0x20, 0x80, 0x40), (0xff, 0x80, 0x00), (0x20, 0x80, 0x40)]
    assert numpy.array_equal(sway.grab(), sway.session.background)


def test_a_native_program_runs_there_as_a_wayland_client_of_the_user(sway, tool, logs,
                                                                     locales, tmp_path):
    """NativeProgram on this display: the probe in the program's place, started as the
    session's user with the session's Wayland display and no X display, in a folder it owns."""
    folder = tmp_path / "cwd"
    folder.mkdir()
    program = NativeProgram(tool("SNIMAR_WAYLAND_PROBE"), sway, folder, logs, locales,
                            args=("Снимарь", "345", "160"), locale="en_US.UTF-8")
    try:
        window = program.wait_for_window("Снимарь")
        assert program.windows() == [window]
        process = psutil.Process(program.proc.pid)
        environ = process.environ()
        assert environ["WAYLAND_DISPLAY"] == sway.name and "DISPLAY" not in environ
        assert sway.session.display == "", "sway opened an X display"
        assert (environ["LC_ALL"], environ["XDG_RUNTIME_DIR"]) == \
            ("en_US.UTF-8", str(sway.session.runtime))
        assert process.uids().real == sway.session.uid
        assert folder.stat().st_uid == sway.session.uid
    finally:
        program.stop()
    wait_until(lambda: program.windows() == [], what="the program's window to go")
