"""The native build's windows on a compositor that breaks its word: a compositor of the tests' own
(tools/WindowCompositor.c: the shell, the seat's keyboard, one 1024x768 output) that sends what
a broken or hostile one sends. Whatever it says of its output, its keymap or the window's size,
the window's pictures stay within the output and the scales any output has, the program holds
no more than two of them and stays silent, and F12 makes no surface larger than any screen; a
compositor without what the windows need, or silent, leaves the program to X; one that goes
away, or ends the connection by a protocol error, ends the program with one line."""

from __future__ import annotations

import os
import re
import subprocess
import tempfile
import threading
import time
from pathlib import Path

import pytest

from builds import linux_only
from design import MAIN_CLIENT
from program import TITLE
from xdisplay import die_with_parent, stop_process, wait_until

pytestmark = linux_only

OUTPUT = (1024, 768)
# The largest scale any output has: the program takes none larger.
MAX_SCALE = 8
LOST = "Соединение с композитором Wayland «{}» потеряно, программа завершена."
SHOT_SIZE = "Размер снимка экрана должен быть больше нуля."
NO_DISPLAY = "Не удалось подключиться к экрану X: переменная DISPLAY не задана или сервер недоступен."


class WindowCompositor:
    """tools/WindowCompositor.c on a socket in a folder of its own, its lines read as they come;
    stopped by PID."""

    def __init__(self, binary: Path, fault: str):
        self.folder = Path(tempfile.mkdtemp(prefix="snimar-compositor-"))
        self.socket = self.folder / "wayland-windows"
        self.proc = subprocess.Popen([str(binary), str(self.socket), fault],
                                     stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, text=True,
                                     start_new_session=True, preexec_fn=die_with_parent)
        assert self.proc.stdout.readline() == "ready\n", "the compositor did not start"
        self.lines: list[str] = []
        self._reader = threading.Thread(target=self._read, daemon=True)
        self._reader.start()

    def _read(self) -> None:
        for line in self.proc.stdout:
            self.lines.append(line.rstrip("\n"))

    def commits(self) -> list[tuple[int, int, int]]:
        """Each picture committed: its width, height and buffer scale."""
        return [tuple(map(int, m.groups())) for line in list(self.lines)
                if (m := re.fullmatch(r"commit (\d+)x(\d+) scale (-?\d+)", line))]

    def peak_buffers(self) -> int:
        return max([int(line.split()[1]) for line in list(self.lines)
                    if line.startswith("buffers ")], default=0)

    def wait_for(self, line: str, timeout: float = 30) -> None:
        wait_until(lambda: line in self.lines, timeout, f'the compositor\'s "{line}"')

    def close(self) -> None:
        if self.proc.stdout.closed:
            return
        stop_process(self.proc)
        self._reader.join()
        self.proc.stdout.close()
        self.socket.unlink(missing_ok=True)
        self.folder.rmdir()


@pytest.fixture
def compositor(tool):
    started: list[WindowCompositor] = []

    def start(fault: str) -> WindowCompositor:
        started.append(WindowCompositor(tool("SNIMAR_WINDOW_COMPOSITOR"), fault))
        return started[-1]

    yield start
    for c in started:
        c.close()


@pytest.fixture
def on_compositor(launch, exe, compositor):
    """The program as the client of a compositor with this fault: both returned."""
    def start(fault: str, env: dict[str, str] | None = None):
        hostile = compositor(fault)
        program = launch(exe, env={"WAYLAND_DISPLAY": str(hostile.socket), **(env or {})})
        return program, hostile

    return start


def first_picture(program, hostile) -> tuple[int, int, int]:
    wait_until(lambda: hostile.commits() or not program.running(), 30, "the window's picture")
    assert program.running(), program.stderr()
    return hostile.commits()[0]


def cpu_seconds(pid: int) -> float:
    fields = Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")  # utime and stime


# What the output or the toplevel's configure says, and the buffer scale the window then has
# (no viewporter here: a whole scale). Sizes of no sense leave the window as designed; the
# output's xdg-output size of 1 says the scale is 1024, which no output has.
SCALES = [("none", 1), ("scale-0", 1), ("scale-negative", 1), ("scale-huge", MAX_SCALE),
          ("logical-0", 1), ("logical-1", MAX_SCALE), ("mode-0", 1), ("configure-negative", 1)]


@pytest.mark.parametrize("fault, scale", SCALES, ids=[f for f, _ in SCALES])
def test_the_window_keeps_to_the_scales_outputs_have(on_compositor, fault, scale):
    program, hostile = on_compositor(fault)
    width, height, buffer_scale = first_picture(program, hostile)
    assert buffer_scale == scale
    for side, designed in zip((width, height), MAIN_CLIENT):
        assert designed * scale <= side < designed * scale * 2  # laid out at that scale
        assert side % scale == 0, "a buffer's sides are multiples of its scale"
    assert hostile.peak_buffers() <= 2
    assert program.stderr() == ""
    assert program.running()


def test_a_huge_configure_is_held_to_the_output(on_compositor):
    """The compositor asks for 2^31-1 square: the window fills the output and goes no further."""
    program, hostile = on_compositor("configure-huge")
    assert first_picture(program, hostile) == (*OUTPUT, 1)
    assert program.stderr() == ""


@pytest.mark.parametrize("fault", ["configure-storm", "no-release"])
def test_a_configure_storm_is_two_buffers_at_most(on_compositor, fault):
    """500 configures of growing sizes at once; with "no-release" the compositor never lets a
    picture go. The window's last picture has the last size asked where buffers come back; where
    none does, the program waits for one, without drawing or waking in between."""
    program, hostile = on_compositor(fault)
    first_picture(program, hostile)
    hostile.wait_for("pong")
    if fault == "configure-storm":
        wait_until(lambda: hostile.commits()[-1][:2] == (900, 700), 30, "the last size")
    else:
        wait_until(lambda: len(hostile.commits()) >= 2, 30, "a second picture")
        before = cpu_seconds(program.proc.pid)
        time.sleep(1)  # a window to look at, not a wait for something to happen
        assert cpu_seconds(program.proc.pid) - before < 0.5, "the program spins"
        assert len(hostile.commits()) == 2, "a picture was drawn into a buffer the compositor holds"
    assert hostile.peak_buffers() <= 2
    assert program.stderr() == ""
    assert program.running()


def test_close_asked_a_hundred_times_ends_the_program_once(on_compositor):
    program, hostile = on_compositor("close-storm")
    assert program.wait_exit() == 0
    wait_until(hostile.commits, 30, "the window shown first")
    assert program.stderr() == ""


@pytest.mark.parametrize("fault", ["keymap-short", "keymap-huge", "keymap-pipe", "keymap-garbage"])
def test_a_keymap_of_no_use_is_left_unread(on_compositor, fault):
    """A size past the file's end (whose pages would fault when read), 4 GiB, a pipe, text no
    keymap compiler reads; F12 pressed afterwards reaches no keymap and does nothing."""
    program, hostile = on_compositor(fault)
    first_picture(program, hostile)
    hostile.wait_for("pong")
    assert program.stderr() == ""
    assert program.running()


@pytest.mark.parametrize("fault", ["lost", "protocol-error"])
def test_a_compositor_that_ends_the_connection_ends_the_program_with_one_line(on_compositor,
                                                                              fault):
    program, hostile = on_compositor(fault)
    assert program.wait_exit() == 1
    wait_until(hostile.commits, 30, "the window shown first")
    assert program.stderr().splitlines() == [f"{TITLE}: {LOST.format(hostile.socket)}"]


@pytest.mark.parametrize("fault", ["no-shell", "no-shm", "compositor-v3", "silent",
                                   "error-at-start"])
def test_a_compositor_without_what_the_windows_need_leaves_them_to_x(on_compositor, fault):
    program, hostile = on_compositor(fault)
    program.wait_for_window()
    assert hostile.commits() == []
    assert program.stderr() == ""


def test_a_compositor_that_frames_nothing_and_offers_no_subsurfaces_shows_the_window_bare(
        on_compositor):
    """No xdg-decoration, and no wl_subcompositor for libdecor's frames."""
    program, hostile = on_compositor("no-decorations")
    first_picture(program, hostile)
    hostile.wait_for("pong")
    assert program.stderr() == ""
    assert program.running()


def test_without_x_either_the_program_says_there_is_no_display(on_compositor):
    program, _ = on_compositor("no-shell", env={"DISPLAY": ""})
    assert program.wait_exit() != 0
    assert program.error_texts() == [NO_DISPLAY]


def test_an_output_larger_than_any_screen_is_no_screen_to_take(on_compositor):
    """An output of 20000x20000 (1.6 GB a picture): F12 makes no surface of it, and says so."""
    program, hostile = on_compositor("mode-huge")
    first_picture(program, hostile)
    assert program.wait_for_error_texts(30, "the report") == [SHOT_SIZE]
    peak = int(re.search(r"VmHWM:\s+(\d+) kB", Path(f"/proc/{program.proc.pid}/status")
                         .read_text()).group(1)) * 1024
    assert peak < 2**30, f"the program's memory rose to {peak} bytes"
