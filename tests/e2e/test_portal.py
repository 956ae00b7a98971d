"""The native build in a Wayland session: F12 takes the picture from the desktop's screenshot
portal (here fake_portal.py on the test bus; the windows still live on the X display), writes it
as the shot and deletes the portal's file; a portal that says no is one error box and no file."""

from __future__ import annotations

import subprocess
import tempfile
import time
from pathlib import Path

import numpy
import pytest

from builds import linux_only
from program import (SETTLE, TITLE, assert_back_at, assert_still, files, press_for_shot, rgb,
                     save_png)
from xdisplay import die_with_parent, stop_process, wait_until

pytestmark = linux_only

HERE = Path(__file__).resolve().parent
PORTAL = "org.freedesktop.portal.Desktop"
WAYLAND = {"WAYLAND_DISPLAY": "wayland-snimar-test"}


class FakePortal:
    """fake_portal.py on the bus, with a folder of its own for the pictures it hands out."""

    def __init__(self, bus, answer: str, picture: Path | None = None):
        self.bus = bus
        self.folder = Path(tempfile.mkdtemp(prefix="snimar-portal-"))
        self.log = self.folder.parent / (self.folder.name + ".log")
        args = ["/usr/bin/python3", str(HERE / "fake_portal.py"), answer, str(self.folder)]
        if picture:
            args.append(str(picture))
        with open(self.log, "w") as log:
            self.proc = subprocess.Popen(args, env={"PATH": "/usr/bin:/bin", **bus.env},
                                         stdin=subprocess.DEVNULL, stdout=log,
                                         start_new_session=True, preexec_fn=die_with_parent)
        wait_until(lambda: self.proc.poll() is not None or bus.has_owner(PORTAL), 30,
                   "the portal to take its name")
        assert self.proc.poll() is None, f"the portal ended with {self.proc.returncode}"

    def calls(self) -> list[str]:
        return [line for line in self.log.read_text().splitlines()
                if line.startswith("screenshot ")]

    def close(self) -> None:
        stop_process(self.proc)
        wait_until(lambda: not self.bus.has_owner(PORTAL), 30, "the portal's name to go")
        for path in self.folder.iterdir():
            path.unlink()
        self.folder.rmdir()
        self.log.unlink()


@pytest.fixture
def portal(bus):
    started = []

    def start(answer: str, picture: Path | None = None) -> FakePortal:
        started.append(FakePortal(bus, answer, picture))
        return started[-1]

    yield start
    for p in started:
        p.close()


def pattern(width: int, height: int) -> numpy.ndarray:
    """Every pixel different from its neighbours, no two rows or columns alike."""
    y, x = numpy.mgrid[0:height, 0:width]
    return numpy.stack([(x * 7) % 256, (y * 5) % 256, (x + 3 * y) % 256], axis=2).astype(numpy.uint8)


def test_f12_writes_the_portals_picture_and_deletes_its_file(launch, exe, display, folder, bus,
                                                            portal, artifacts, tmp_path):
    expected = pattern(display.width, display.height)
    picture = save_png(expected, tmp_path / "screen.png")
    fake = portal("ok", picture)
    program = launch(exe, env=WAYLAND)
    window = program.wait_for_window()
    g = window.geometry()

    shots = []
    for _ in range(2):  # each press asks anew
        path, _, _ = press_for_shot(window, folder)
        assert_back_at(window, g)
        shots.append(path)
        got = rgb(path)
        if not numpy.array_equal(got, expected):
            save_png(got, artifacts / "test_portal/shot.png")
        assert numpy.array_equal(got, expected), "the shot is not the portal's picture"
        wait_until(lambda: not any(fake.folder.iterdir()), 10, "the portal's file to go")
    calls = fake.calls()
    assert len(calls) == 2, calls
    assert all("interactive=False" in call for call in calls), calls
    assert calls[0] != calls[1], "one request path for two requests"
    assert program.error_texts() == []
    assert_still(folder, set(shots))


@pytest.mark.parametrize("answer, text", [
    ("cancel", "Снимок экрана не сделан: запрос отменён на рабочем столе."),
    ("deny", "Снимок экрана не сделан: рабочий стол отказал в снимке экрана."),
], ids=["cancel", "deny"])
def test_a_portal_that_says_no_is_one_error_and_no_file(launch, exe, display, folder, portal,
                                                         answer, text):
    fake = portal(answer)
    program = launch(exe, env=WAYLAND)
    window = program.wait_for_window()
    g = window.geometry()
    for press in (1, 2):  # the next F12 asks again
        window.activate()
        display.key("F12")
        wait_until(lambda: len(program.error_texts()) == press, 30, "an error")
        assert_back_at(window, g)
        box = wait_until(lambda: [w for w in program.shown(TITLE) if w != window], 30,
                         "the error box")[0]
        box.key("Return")
        box.wait_hidden()
    assert program.error_texts() == [text, text]
    assert len(fake.calls()) == 2
    assert_still(folder, set())
    assert program.running()


def test_a_picture_it_cannot_read_is_an_error_and_still_deleted(launch, exe, display, folder,
                                                                portal, tmp_path):
    garbage = tmp_path / "garbage.png"
    garbage.write_bytes(b"\x89PNG\r\n\x1a\nnot really")
    fake = portal("ok", garbage)
    program = launch(exe, env=WAYLAND)
    window = program.wait_for_window()
    window.activate()
    display.key("F12")
    wait_until(lambda: program.error_texts(), 30, "an error")
    texts = program.error_texts()
    assert len(texts) == 1 and texts[0].startswith(
        "Не удалось загрузить картинку «снимок экрана от рабочего стола»: повреждённый PNG"), texts
    assert not any(fake.folder.iterdir()), "the portal's file was left"
    time.sleep(SETTLE)
    assert files(folder) == set()
