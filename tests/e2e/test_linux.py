"""What only the native Linux build has to get right: a Wayland session without the desktop's
screenshot portal (its own error box; with one, see test_portal), capturing without shared memory,
the primary RandR monitor as the screen, a screen resized while it runs, an X server that goes
away, no memory for the capture, and its own font. The font is checked for both builds in
test_startup (the text widths). And a program ended during its write: the file is unnamed until
complete, so nothing stays."""

from __future__ import annotations

import os
import signal
from pathlib import Path
from typing import Optional

import numpy
import psutil
import pytest

from builds import linux_only
from program import (CLICK_ON_OK, OK_MARGIN, SETTLE, assert_back_at, assert_one_error_box,
                     assert_same_picture, assert_still, bmp_header, bmp_size, close_error_box,
                     differing_pixels, error_boxes, files, pattern, press_for_error_box,
                     press_for_named_shot, press_for_shot, rgb, shot_base)
from xdisplay import Display, wait_until

pytestmark = linux_only

# What a Wayland session without a portal answers to F12.
NO_PORTAL = ("Снимок экрана не сделан: на рабочем столе нет службы снимков экрана "
             "(xdg-desktop-portal).")


@pytest.mark.parametrize("close", ["Return", "space", "Escape", CLICK_ON_OK])
def test_under_wayland_without_a_portal_f12_shows_one_error_box(launch, exe, folder, close):
    """Under Wayland an X client sees only black and the picture must come from the desktop's
    portal: with none on the bus the program says so instead of writing a wrong picture."""
    program = launch(exe, env={"WAYLAND_DISPLAY": "wayland-snimar-test"})
    window = program.wait_for_window()
    g = window.geometry()

    box, _, _ = press_for_error_box(program, window, g)
    assert_one_error_box(program, window, box)
    assert box.pid == program.proc.pid
    assert program.error_texts() == [NO_PORTAL]
    assert files(folder) == set()

    if close == CLICK_ON_OK:
        box.click(OK_MARGIN // 2, OK_MARGIN // 2)  # beside the button: the box stays
        assert box.stays_viewable(SETTLE)
    close_error_box(program, window, box, close, settle=2 * SETTLE)
    assert_still(folder, set())
    assert window.geometry() == g
    assert program.running()


def test_without_mit_shm_f12_still_writes_the_screen(launch, exe, display, folder, artifacts):
    no_shm = ("-extension", "MIT-SHM")
    with Display(display.width, display.height, server_args=no_shm) as plain:
        assert plain.x.query_extension("MIT-SHM") is None
        with plain.patterned_root():
            background = plain.grab()
            with launch(exe, on=plain) as program:
                window = program.wait_for_window()
                g = window.geometry()
                wait_until(lambda: differing_pixels(window.grab(), background[
                    g.y:g.y + g.height, g.x:g.x + g.width]) > g.width * g.height // 2, 30,
                    "the window to be painted")
                path = press_for_named_shot(window, folder, g)
                assert path.stat().st_size == bmp_size(plain.width, plain.height, 32)
                assert_same_picture(rgb(path), background, artifacts / "test_linux/no-shm",
                                    "the screen")
                assert program.running()


# Screens the desktop divides into monitors by hand: (screen size, monitors as (name, x, y,
# width, height, primary)). The primary one is the screen, origin and size.
MONITORS = {
    "primary on the right": ((3840, 1080), [("LEFT", 0, 0, 1920, 1080, False),
                                            ("RIGHT", 1920, 0, 1920, 1080, True)]),
    "primary inside, off both edges": ((1600, 1200), [("TOP", 0, 0, 1600, 400, False),
                                                      ("MIDDLE", 400, 300, 800, 600, True)]),
}


@pytest.mark.parametrize("size, monitors", MONITORS.values(), ids=MONITORS.keys())
def test_with_monitors_defined_f12_writes_the_primary_one_alone(launch, exe, folder, artifacts,
                                                                size, monitors):
    """A desktop may make one monitor of two outputs (a tiled panel) or cut one output in parts:
    Windows captures its primary display alone, so the shot is exactly the primary monitor's part
    of the screen, pixel for pixel."""
    with Display(*size) as divided:
        for monitor in monitors:
            divided.define_monitor(*monitor)
        _, x, y, width, height, _ = next(m for m in monitors if m[5])
        with divided.pictured_root(pattern(*size)):
            background = divided.grab()
            primary = background[y:y + height, x:x + width]
            # The screen's origin looks otherwise: a shot from there shows.
            assert differing_pixels(background[:height, :width], primary) > 0
            with launch(exe, on=divided) as program:
                window = program.wait_for_window()
                g = window.geometry()
                path = press_for_named_shot(window, folder, g, size=bmp_size(width, height, 32))
                header = bmp_header(path)
                assert (header["width"], header["height"]) == (width, height)
                assert_same_picture(rgb(path), primary, artifacts / "test_linux/monitor",
                                    "the primary monitor")
                assert program.running()


# Xvfb never grows past the size it started with: it starts larger, the program smaller.
LARGEST = (1920, 1200)
RESIZES = [(1600, 1000), (1280, 800), LARGEST, (1600, 1000)]


def add_modes(display: Display, sizes) -> None:
    """Modes of these sizes for the screen's one output (Xvfb has its first size alone)."""
    for width, height in set(sizes) - {LARGEST}:
        name = f"{width}x{height}"
        timings = f"{width} {width + 48} {width + 80} {width + 160} {height} {height + 3} " \
                  f"{height + 9} {height + 30}"
        clock = (width + 160) * (height + 30) * 60 / 1e6
        display.tool("xrandr", "--newmode", name, f"{clock:.2f}", *timings.split())
        display.tool("xrandr", "--addmode", "screen", name)


def resize_screen(display: Display, width: int, height: int, through_mode: bool) -> None:
    """Gives the X screen a new size, as a desktop does when its resolution changes: with the
    output's mode, which also makes its monitor that size, or alone, with the output off, so
    that no monitor is listed and the whole screen is the primary one."""
    if through_mode:
        display.tool("xrandr", "--output", "screen", "--mode", f"{width}x{height}")
    else:
        display.tool("xrandr", "--fb", f"{width}x{height}", "--output", "screen", "--off")
    size = display.root.get_geometry()
    assert (size.width, size.height) == (width, height)


def stretched(picture, width: int, height: int):
    """The picture stretched or squeezed to width x height, nearest pixel."""
    rows = numpy.arange(height) * picture.shape[0] // height
    columns = numpy.arange(width) * picture.shape[1] // width
    return picture[rows][:, columns]


@pytest.mark.parametrize("through_mode", [False, True], ids=["the screen alone",
                                                            "the output's mode"])
def test_a_screen_resized_while_the_program_runs_is_scaled_into_the_kept_surface(
        launch, exe, folder, artifacts, through_mode):
    """The X screen shrunk and grown while the program runs: every shot keeps the size of the
    surface the first one made, and holds the whole screen of its moment scaled into it."""
    with Display(*LARGEST) as resizable:
        if through_mode:
            add_modes(resizable, RESIZES)
        kept = RESIZES[0]
        resize_screen(resizable, *kept, through_mode)
        with launch(exe, on=resizable) as program:
            window = program.wait_for_window()
            for step, (width, height) in enumerate(RESIZES):
                resize_screen(resizable, width, height, through_mode)
                # Each pixel unlike its neighbours, and unlike its place in the shot before.
                screen = pattern(width, height) ^ numpy.uint8(64 * step)
                with resizable.pictured_root(screen):
                    path, pressed, seen = press_for_shot(window, folder, size=bmp_size(*kept, 32))
                shot_base(path.name, "ru_RU.UTF-8", pressed, seen)
                header = bmp_header(path)
                assert (header["width"], header["height"]) == kept
                assert program.error_texts() == [], f"at {width}x{height}"
                assert_same_picture(rgb(path), stretched(screen, *kept),
                                    artifacts / f"test_linux/resized-{width}x{height}",
                                    f"the {width}x{height} screen scaled to {kept}")
                path.unlink()
            assert program.running()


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
        with launch(exe, on=large) as program:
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


@pytest.mark.parametrize("showing", ["its window", "an error box"])
def test_a_lost_display_is_reported_once_in_russian_and_ends_the_program(launch, exe, display,
                                                                         showing):
    """The X server goes (a crash, a closed session): nothing can be shown any more, so the
    program says so in one line of its own, naming the display, and ends, from its main loop
    and from an error box's loop alike, instead of Xlib's English message."""
    box = showing == "an error box"
    with Display(display.width, display.height) as own:
        with launch(exe, on=own, env={"WAYLAND_DISPLAY": "wayland-snimar-test"} if box
                    else None) as program:
            window = program.wait_for_window()
            if box:
                press_for_error_box(program, window, window.geometry())
            name = own.name
            own.stop_server()
            code = program.wait_exit(30)
    stderr = program.stderr()
    lost = f"Соединение с экраном X «{name}» потеряно, программа завершена."
    assert program.error_texts() == ([NO_PORTAL] if box else []) + [lost], stderr
    assert code == 1, stderr
    assert "X connection to" not in stderr and "XIO" not in stderr, stderr


def sanitized(exe) -> bool:
    """A build with AddressSanitizer, which reserves far more address space than it uses."""
    return "ASAN_OPTIONS" in os.environ or b"__asan_init" in exe.read_bytes()


# Where memory runs out at F12: (case, shots written before, address space left over, the report).
NO_MEMORY = [
    # The surface, the size of the screen, is made at the first F12: half of it is left.
    ("the capture surface", 0, lambda surface: surface // 2,
     "Не хватает памяти для снимка экрана."),
    # The surface fits, the file's band (512 KiB, made at the same F12 and kept after) does not:
    # what the library raises is reported in Russian as well.
    ("the file's buffer", 0, lambda surface: surface + 128 * 1024, "Недостаточно памяти."),
]


@pytest.mark.parametrize("before, room, report", [case[1:] for case in NO_MEMORY],
                         ids=[case[0] for case in NO_MEMORY])
def test_no_memory_at_f12_is_reported_and_the_next_shot_is_written(launch, exe, folder, before,
                                                                   room, report):
    """With the address space used up (RLIMIT_AS lowered on the running program) F12 reports it
    in Russian, leaves no file and the program keeps running; once memory is there again the
    next F12 writes the shot."""
    if sanitized(exe):
        pytest.skip("AddressSanitizer's reservations do not go with a lowered RLIMIT_AS")
    with Display(6144, 4096) as large:
        with launch(exe, on=large) as program:
            window = program.wait_for_window()
            g = window.geometry()
            written = {press_for_shot(window, folder)[0] for _ in range(before)}
            # Back once the shot is done with: its buffers are freed by then.
            assert_back_at(window, g)
            process = psutil.Process(program.proc.pid)
            original = process.rlimit(psutil.RLIMIT_AS)
            surface = bmp_size(large.width, large.height, 32)
            process.rlimit(psutil.RLIMIT_AS,
                           (process.memory_info().vms + room(surface), original[1]))

            box, _, _ = press_for_error_box(program, window, g)
            assert program.error_texts() == [report]
            assert files(folder) == written
            close_error_box(program, window, box)

            process.rlimit(psutil.RLIMIT_AS, original)
            path = press_for_named_shot(window, folder, g)
            assert_still(folder, written | {path})
            assert error_boxes(program, window) == []
            assert len(program.error_texts()) == 1
            assert program.running()
