"""The native build in a Wayland session: F12 takes the picture from the desktop's screenshot
portal (here fake_portal.py on the test bus; the windows still live on the X display), writes it
as the shot and deletes the portal's file; a portal that says no is one error box and no file."""

from __future__ import annotations

import os
import shutil
import subprocess
import tempfile
import time
from pathlib import Path

import pytest

from builds import linux_only
from program import (SETTLE, assert_back_at, assert_same_picture, assert_still, bmp_size,
                     close_error_box, files, pattern, press_for_error_box, press_for_shot, rgb,
                     save_png)
from xdisplay import Display, die_with_parent, stop_process, wait_until

pytestmark = linux_only

HERE = Path(__file__).resolve().parent
PORTAL = "org.freedesktop.portal.Desktop"
WAYLAND = {"WAYLAND_DISPLAY": "wayland-snimar-test"}
NOT_ANSWERED = "Снимок экрана не сделан: служба снимков экрана не ответила за 30 с."
REFUSED = "Не удалось прочитать снимок экрана, сделанный рабочим столом ({}): {}"
# Far above the waiting program with its capture surface, far below a file read whole.
MOST_MEMORY = 256 << 20


class FakePortal:
    """fake_portal.py on the bus, with a folder of its own for the pictures it hands out."""

    def __init__(self, bus, answer: str, picture: Path | str | None = None):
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
        shutil.rmtree(self.folder)  # links in it are removed, not followed
        self.log.unlink()


@pytest.fixture
def portal(bus):
    started = []

    def start(answer: str, picture: Path | str | None = None) -> FakePortal:
        started.append(FakePortal(bus, answer, picture))
        return started[-1]

    yield start
    for p in started:
        p.close()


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
        assert_same_picture(rgb(path), expected, artifacts / "test_portal/picture",
                            "the portal's picture")
        wait_until(lambda: not any(fake.folder.iterdir()), 10, "the portal's file to go")
    calls = fake.calls()
    assert len(calls) == 2, calls
    assert all("interactive=False" in call for call in calls), calls
    assert calls[0] != calls[1], "one request path for two requests"
    assert program.error_texts() == []
    assert_still(folder, set(shots))


@pytest.mark.parametrize("scale", [1, 2], ids=["as large", "at twice the size"])
def test_the_portals_picture_of_the_desktop_is_cut_to_the_primary_monitor(
        launch, exe, folder, portal, artifacts, tmp_path, scale):
    """The portal shows the whole desktop, where Xwayland's RandR monitors are its outputs: the
    shot is the primary one's part alone, the same part F12 writes on X."""
    with Display(3840, 1080) as divided:
        divided.define_monitor("LEFT", 0, 0, 1920, 1080)
        divided.define_monitor("RIGHT", 1920, 0, 1920, 1080, primary=True)
        desktop = pattern(3840 * scale, 1080 * scale)
        fake = portal("ok", save_png(desktop, tmp_path / "desktop.png"))
        expected = desktop[::scale, 1920 * scale::scale]  # nearest pixels of the right half
        with launch(exe, on=divided, env=WAYLAND) as program:
            window = program.wait_for_window()
            g = window.geometry()
            path, _, _ = press_for_shot(window, folder, size=bmp_size(1920, 1080, 32))
            assert_back_at(window, g)
            assert_same_picture(rgb(path), expected, artifacts / "test_portal/monitor",
                                "the primary monitor's part")
            assert len(fake.calls()) == 1
            assert program.error_texts() == []


@pytest.mark.parametrize("answer, text", [
    ("cancel", "Снимок экрана не сделан: запрос отменён на рабочем столе."),
    ("deny", "Снимок экрана не сделан: рабочий стол отказал в снимке экрана."),
    # The bus's own limit on the call, as it ends a call nobody answers.
    ("noreply", NOT_ANSWERED),
], ids=["cancel", "deny", "noreply"])
def test_a_portal_that_says_no_is_one_error_and_no_file(launch, exe, folder, portal, answer,
                                                         text):
    fake = portal(answer)
    program = launch(exe, env=WAYLAND)
    window = program.wait_for_window()
    g = window.geometry()
    for press in (1, 2):  # the next F12 asks again
        box, _, _ = press_for_error_box(program, window, g)
        wait_until(lambda: len(program.error_texts()) == press, 30, "an error")
        close_error_box(program, window, box, reports=press)
    assert program.error_texts() == [text, text]
    assert len(fake.calls()) == 2
    assert_still(folder, set())
    assert program.running()


def test_a_picture_it_cannot_read_is_an_error_and_still_deleted(launch, exe, folder, portal,
                                                                tmp_path):
    garbage = tmp_path / "garbage.png"
    garbage.write_bytes(b"\x89PNG\r\n\x1a\nnot really")
    fake = portal("ok", garbage)
    program = launch(exe, env=WAYLAND)
    window = program.wait_for_window()
    press_for_error_box(program, window, window.geometry())
    program.wait_for_error_texts(30)
    texts = program.error_texts()
    assert len(texts) == 1 and texts[0].startswith(
        "Не удалось загрузить картинку «снимок экрана от рабочего стола»: повреждённый PNG"), texts
    assert not any(fake.folder.iterdir()), "the portal's file was left"
    time.sleep(SETTLE)
    assert files(folder) == set()


def peak_memory(pid: int) -> int:
    """The process's peak resident memory so far, in bytes."""
    for line in Path(f"/proc/{pid}/status").read_text().splitlines():
        if line.startswith("VmHWM:"):
            return int(line.split()[1]) * 1024
    raise AssertionError("no VmHWM")


@pytest.mark.parametrize("answer, named, why, kept", [
    ("fifo", "Снимок экрана 1.png", "это не обычный файл.", ["Снимок экрана 1.png"]),
    ("linked", "link/Снимок экрана 1.png", "путь к нему идёт через символическую ссылку.",
     ["link", "real/Снимок экрана 1.png"]),
    ("sparse", "Снимок экрана 1.png", "файл больше, чем может быть снимок этого экрана.",
     ["Снимок экрана 1.png"]),
    ("uri", "/dev/zero", "это не обычный файл.", ["/dev/zero"]),
], ids=["fifo", "linked folder", "sparse 2 GiB", "dev-zero"])
def test_a_file_not_to_be_trusted_is_one_error_and_left_as_it_was(
        launch, exe, display, folder, portal, tmp_path, answer, named, why, kept):
    """Whatever the answer points at: the program neither hangs nor swells, says so once, comes
    back, and leaves the file where it was, unread."""
    picture = save_png(pattern(display.width, display.height), tmp_path / "screen.png")
    fake = portal(answer, "file:///dev/zero" if answer == "uri" else picture)
    program = launch(exe, env=WAYLAND)
    window = program.wait_for_window()
    press_for_error_box(program, window, window.geometry())
    program.wait_for_error_texts(30)
    for name in kept:
        assert os.path.lexists(fake.folder / name), f"{name} was removed"
    if answer == "linked":
        assert (fake.folder / named).read_bytes() == picture.read_bytes()
    assert peak_memory(program.proc.pid) < MOST_MEMORY
    assert_still(folder, set())
    assert program.error_texts() == [REFUSED.format(fake.folder / named, why)]
    assert program.running()


def test_a_portal_that_never_takes_the_call_is_reported_as_the_bus_would(launch, exe, folder,
                                                                         portal):
    """The program's own 30 s come first: the same words as when the bus gives up on the call."""
    fake = portal("hang")
    program = launch(exe, env=WAYLAND)
    window = program.wait_for_window()
    press_for_error_box(program, window, window.geometry(), timeout=60)
    program.wait_for_error_texts(30)
    assert_still(folder, set())
    assert program.error_texts() == [NOT_ANSWERED]
    assert len(fake.calls()) == 1
