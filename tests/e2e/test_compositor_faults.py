"""The native build against a compositor that breaks its protocol: a compositor of the tests' own
(tools/HostileCompositor.c, one 1024x768 output, wlr-screencopy or the ext image-copy-capture
pair) on an X display of the same size, and the stand-in portal on the test bus. Whatever the
compositor sends, F12 ends in the exact picture, the compositor's where it kept to its protocol
and the portal's where it did not, or in one report and no file; the program neither crashes nor
hangs, never maps more than the output's picture needs, and leaves descriptors it was handed
alone."""

from __future__ import annotations

import os
import socket
import subprocess
import tempfile
from pathlib import Path
from typing import Iterator

import numpy
import pytest

from builds import linux_only
from program import (TITLE, assert_back_at, assert_same_picture, assert_still, bmp_size,
                     close_error_box, files, pattern, press_for_error_box, press_for_shot, rgb,
                     save_png)
from test_portal import FakePortal, peak_memory
from xdisplay import Display, die_with_parent, stop_process

pytestmark = linux_only

WIDTH, HEIGHT = 1024, 768
FRAME = WIDTH * HEIGHT * 4
REFUSED = "Снимок экрана не сделан: рабочий стол отказал в снимке экрана."


class HostileCompositor:
    """tools/HostileCompositor.c listening on a socket in a folder of its own; stopped by PID."""

    def __init__(self, binary: Path, protocol: str, fault: str):
        self.folder = Path(tempfile.mkdtemp(prefix="snimar-compositor-"))
        self.socket = self.folder / "wayland-hostile"
        self.proc = subprocess.Popen(
            [str(binary), str(self.socket), str(WIDTH), str(HEIGHT), protocol, fault],
            stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, text=True,
            start_new_session=True, preexec_fn=die_with_parent)
        assert self.proc.stdout.readline() == "ready\n", "the compositor did not start"

    def close(self) -> None:
        if self.proc.stdout.closed:
            return
        stop_process(self.proc)
        self.copies = self.proc.stdout.read().splitlines()
        self.proc.stdout.close()
        self.socket.unlink(missing_ok=True)
        self.folder.rmdir()


@pytest.fixture(scope="module")
def screen() -> Iterator[Display]:
    with Display(WIDTH, HEIGHT) as display:
        yield display


@pytest.fixture
def compositor(tool):
    started: list[HostileCompositor] = []

    def start(protocol: str, fault: str) -> HostileCompositor:
        started.append(HostileCompositor(tool("SNIMAR_HOSTILE_COMPOSITOR"), protocol, fault))
        return started[-1]

    yield start
    for c in started:
        c.close()


@pytest.fixture
def inverted_portal(bus, tmp_path):
    """Starts the stand-in portal, answering with the compositor's picture inverted (returned),
    so that a shot tells which of the two it came from; or refusing."""
    started: list[FakePortal] = []
    picture = 255 - pattern(WIDTH, HEIGHT)

    def start(answer: str = "ok") -> numpy.ndarray:
        started.append(FakePortal(bus, answer, save_png(picture, tmp_path / "portal.png")))
        return picture

    yield start
    for p in started:
        p.close()


def shots(program, folder: Path) -> tuple[list[numpy.ndarray], int]:
    """F12 twice in the program's window: the pictures written, and how far its peak memory rose
    during the second, once the first has made the capture surface the program keeps."""
    window = program.wait_for_window()
    g = window.geometry()
    pictures, rise = [], 0
    for press in (1, 2):
        pid = program.proc.pid
        Path(f"/proc/{pid}/clear_refs").write_text("5")  # the peak from here on
        before = peak_memory(pid)
        path, _, _ = press_for_shot(window, folder, size=bmp_size(WIDTH, HEIGHT, 32))
        assert_back_at(window, g)
        rise = peak_memory(pid) - before
        assert_still(folder, {path})
        pictures.append(rgb(path))
        path.unlink()
    print(f"peak memory rose by {rise / 2**20:.1f} MiB during a shot of a "
          f"{FRAME / 2**20:.1f} MiB frame")
    return pictures, rise


GOOD = [("wlr", "none"), ("ext", "none")]
# Each fault of each protocol: the portal's picture, never the compositor's frame.
FAULTS = [(protocol, fault) for fault in ("grow", "twice", "early-ready", "huge", "tiny")
          for protocol in ("wlr", "ext")]


@pytest.mark.parametrize("protocol, fault", GOOD + FAULTS,
                         ids=[f"{p} {f}" for p, f in GOOD + FAULTS])
def test_f12_writes_the_compositors_frame_only_where_it_kept_to_its_protocol(
        launch, exe, screen, folder, compositor, inverted_portal, artifacts, protocol, fault):
    hostile = compositor(protocol, fault)
    from_portal = inverted_portal()
    program = launch(exe, on=screen, env={"WAYLAND_DISPLAY": str(hostile.socket)})
    pictures, rise = shots(program, folder)
    expected = pattern(WIDTH, HEIGHT) if fault == "none" else from_portal
    for picture in pictures:
        assert_same_picture(picture, expected,
                            artifacts / f"test_compositor_faults/{protocol}-{fault}",
                            "the compositor's frame" if fault == "none" else "the portal's picture")
    assert rise <= 2 * FRAME, f"peak memory rose by {rise} bytes"
    assert program.stderr() == ""
    assert program.running()
    program.stop()
    hostile.close()
    if fault in ("twice", "huge", "tiny"):
        assert hostile.copies == [], "a buffer not of the output's size was made"


@pytest.mark.parametrize("protocol", ["wlr", "ext"])
def test_a_protocol_error_is_one_report_and_no_file(
        launch, exe, screen, folder, compositor, inverted_portal, protocol):
    hostile = compositor(protocol, "protocol-error")
    inverted_portal("deny")
    program = launch(exe, on=screen, env={"WAYLAND_DISPLAY": str(hostile.socket)})
    window = program.wait_for_window()
    box, _, _ = press_for_error_box(program, window, window.geometry())
    program.wait_for_error_texts(30, "the report")
    close_error_box(program, window, box)
    assert program.stderr().splitlines() == [f"{TITLE}: {REFUSED}"]
    assert files(folder) == set()
    assert program.running()


@pytest.fixture
def deaf_socket(tmp_path) -> Iterator:
    """A listening socket nobody accepts on, its queue empty or already full."""
    made: list[socket.socket] = []

    def make(queue_full: bool) -> Path:
        path = tmp_path / "wayland-deaf"
        server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        server.bind(str(path))
        server.listen(0)
        made.append(server)
        if queue_full:
            client = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
            client.connect(str(path))  # a queue of none holds this one
            made.append(client)
        return path

    yield make
    for s in made:
        s.close()


@pytest.mark.parametrize("queue_full", [True, False], ids=["queue full", "never answered"])
def test_a_compositor_that_never_accepts_leaves_the_shot_to_the_portal(
        launch, exe, screen, folder, inverted_portal, deaf_socket, artifacts, queue_full):
    path = deaf_socket(queue_full)
    from_portal = inverted_portal()
    program = launch(exe, on=screen, env={"WAYLAND_DISPLAY": str(path)})
    pictures, _ = shots(program, folder)
    for picture in pictures:
        assert_same_picture(picture, from_portal, artifacts / "test_compositor_faults/deaf",
                            "the portal's picture")
    assert program.stderr() == ""


def fd_target(pid: int, fd: int) -> str:
    return os.readlink(f"/proc/{pid}/fd/{fd}")


def test_an_inherited_wayland_socket_is_not_taken(launch, exe, screen, folder, compositor,
                                                  artifacts):
    """WAYLAND_SOCKET names a descriptor some launcher passed: here it is the program's own fd 3,
    its X connection, which the shots must leave alone."""
    hostile = compositor("wlr", "none")
    program = launch(exe, on=screen, env={"WAYLAND_DISPLAY": str(hostile.socket),
                                          "WAYLAND_SOCKET": "3"})
    program.wait_for_window()
    pid = program.proc.pid
    x_connection = fd_target(pid, 3)
    assert x_connection.startswith("socket:"), x_connection
    pictures, _ = shots(program, folder)  # the X connection serves both
    for picture in pictures:
        assert_same_picture(picture, pattern(WIDTH, HEIGHT),
                            artifacts / "test_compositor_faults/wayland-socket",
                            "the compositor's frame")
    assert fd_target(pid, 3) == x_connection
    assert program.stderr() == ""
    assert program.running()
