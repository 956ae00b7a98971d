"""What only the native Linux build has to get right: a Wayland session without the desktop's
screenshot portal (its own error box; with one, see test_portal), capturing without shared memory, and its own font. The font is checked for both
builds in test_startup (the text widths). And a program ended during its write: the file is
unnamed until complete, so nothing stays."""

from __future__ import annotations

import os
import signal
import time
from pathlib import Path
from typing import Optional

import pytest

from builds import linux_only
from program import (SETTLE, TITLE, assert_back_at, assert_still, bmp_size, differing_pixels,
                     files, press_for_shot, rgb, save_png, shot_base)
from xdisplay import Display, wait_until

pytestmark = linux_only


# The box's OK button, as a message box lays it out at 96 dpi: centred, 23 px high, 12 px above
# the bottom edge.
OK_HEIGHT, OK_MARGIN = 23, 12


def error_boxes(program, window):
    """Shown windows titled like the program, besides the main one."""
    return [w for w in program.shown(TITLE) if w != window]


@pytest.mark.parametrize("close", ["Return", "space", "Escape", "click on OK"])
def test_under_wayland_without_a_portal_f12_shows_one_error_box(launch, exe, display, folder,
                                                               close):
    """Under Wayland an X client sees only black and the picture must come from the desktop's
    portal: with none on the bus the program says so instead of writing a wrong picture."""
    program = launch(exe, env={"WAYLAND_DISPLAY": "wayland-snimar-test"})
    window = program.wait_for_window()
    g = window.geometry()

    window.activate()
    display.key("F12")
    box = wait_until(lambda: error_boxes(program, window), 30, "an error box")[0]
    assert_back_at(window, g)
    time.sleep(SETTLE)
    assert error_boxes(program, window) == [box]
    assert box.pid == program.proc.pid
    assert "_NET_WM_WINDOW_TYPE_DIALOG" in box.types()
    assert box.transient_for() == window.wid
    texts = program.error_texts()
    assert texts == ["Снимок экрана не сделан: на рабочем столе нет службы снимков экрана "
                     "(xdg-desktop-portal)."]
    assert files(folder) == set()

    if close == "click on OK":
        size = box.geometry()
        box.click(OK_MARGIN // 2, OK_MARGIN // 2)  # beside the button: the box stays
        assert box.stays_viewable(SETTLE)
        box.click(size.width // 2, size.height - OK_MARGIN - OK_HEIGHT // 2)
    else:
        box.key(close)
    box.wait_hidden()
    time.sleep(2 * SETTLE)
    assert error_boxes(program, window) == [], "a second box"
    assert len(program.error_texts()) == 1
    assert_still(folder, set())
    assert window.geometry() == g
    assert program.running()


def test_without_mit_shm_f12_still_writes_the_screen(launch, exe, display, folder, artifacts):
    no_shm = ("-extension", "MIT-SHM")
    with Display(display.width, display.height, server_args=no_shm) as plain:
        assert plain.x.query_extension("MIT-SHM") is None
        with plain.patterned_root():
            background = plain.grab()
            program = launch(exe, on=plain)
            try:
                window = program.wait_for_window()
                g = window.geometry()
                wait_until(lambda: differing_pixels(window.grab(), background[
                    g.y:g.y + g.height, g.x:g.x + g.width]) > g.width * g.height // 2, 30,
                    "the window to be painted")
                path, pressed, seen = press_for_shot(window, folder)
                shot_base(path.name, "ru_RU.UTF-8", pressed, seen)
                assert path.stat().st_size == bmp_size(plain.width, plain.height, 32)
                assert_back_at(window, g)
                picture = rgb(path)
                differing = differing_pixels(picture, background)
                if differing:
                    save_png(picture, artifacts / "test_linux/no-shm-shot.png")
                    save_png(background, artifacts / "test_linux/no-shm-background.png")
                assert differing == 0, "pixels of the shot differ from the screen"
                assert program.running()
            finally:
                program.stop()  # before its display goes


def unnamed_file(pid: int, folder: Path) -> Optional[str]:
    """The unnamed file of the folder the process holds open (/proc names it "<folder>/#<inode>
    (deleted)"), or None."""
    for fd in Path(f"/proc/{pid}/fd").iterdir():
        try:
            target = os.readlink(fd)
        except OSError:  # closed meanwhile
            continue
        if target.startswith(f"{folder}/") and target.endswith(" (deleted)"):
            return target
    return None


def stopped(pid: int) -> bool:
    stat = Path(f"/proc/{pid}/stat").read_text()
    return stat[stat.rindex(")") + 2] in "tT"


def test_ended_by_sigterm_during_the_write_leaves_no_file(launch, exe, folder):
    """A large screen, so the write lasts: ended while it writes, the program leaves nothing."""
    with Display(8000, 8000, 24) as large:
        program = launch(exe, on=large)
        try:
            window = program.wait_for_window()
            window.activate()
            large.key("F12")
            pid, where = program.proc.pid, folder.resolve()
            wait_until(lambda: unnamed_file(pid, where), 60, "the program to write its file")
            # Frozen, so that what it holds cannot change between the look and the signal.
            os.kill(pid, signal.SIGSTOP)
            wait_until(lambda: stopped(pid), 30, "the program to stop")
            writing = unnamed_file(pid, where) is not None and not files(folder)
            os.kill(pid, signal.SIGTERM)
            os.kill(pid, signal.SIGCONT)
            assert program.wait_exit() == -signal.SIGTERM
            if writing:
                assert files(folder) == set()
            else:  # it had finished just before the stop: the file is whole
                (path,) = files(folder)
                assert path.stat().st_size == bmp_size(large.width, large.height, 32)
        finally:
            program.stop()  # before its display goes
