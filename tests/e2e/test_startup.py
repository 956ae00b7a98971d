"""The program starts: its one window, how it looks, which keys it ignores, how it ends, and how
its layout follows the screen's dpi."""

from __future__ import annotations

import time
from pathlib import Path

import numpy
import pytest

from builds import windows_only
from design import (ABOUT_CLIENT, EMPTY_SPOTS, IMAGE1, IMAGE4, IMAGE5, MAIN_CLIENT,
                    MAIN_LABEL_WIDTHS, MAIN_QUIET_SPOT, MAIN_TEXT_ROWS, TEXT_LEFT, centre,
                    mul_div, scale)
from program import (ABOUT_TITLE, SETTINGS_TITLE, SETTLE, TITLE, blue_columns, files, is_blue,
                     mean_difference, press_for_shot, rgb, save_png, wait_for_new_files)
from xdisplay import wait_until

RESOURCES = Path(__file__).resolve().parents[2] / "resources"
PICTURES = (("Image4", IMAGE4, "arrows.jpg"), ("Image1", IMAGE1, "info.jpg"),
            ("Image5", IMAGE5, "arrows.jpg"))
# Mean difference per channel allowed between a picture on screen and its file: the system's
# decoder may round differently from Pillow's, a misplaced picture differs by far more.
PICTURE_TOLERANCE = 4.0


def strongly_blue(pixel) -> bool:
    red, _, blue = (int(v) for v in pixel)
    return blue > 150 and blue > red + 80


def settled_screen(display, window, boxes) -> numpy.ndarray:
    """The screen once the window is on top and completely drawn: every picture box shows blue
    and two grabs in a row agree."""
    window.focus_by_click(*MAIN_QUIET_SPOT)  # raises it above anything left on the screen
    last = [None]

    def settled():
        screen = display.grab()
        g = window.geometry()
        shot = screen[g.y:g.y + g.height, g.x:g.x + g.width]
        same = last[0] is not None and numpy.array_equal(shot, last[0])
        last[0] = shot
        drawn = all(is_blue(shot[y:y + h, x:x + w]).any() for x, y, w, h in boxes)
        return same and drawn

    wait_until(settled, 30, "the window to be completely drawn")
    return display.grab()


def test_shows_one_main_window_of_the_designed_size(start, display):
    program, window = start()
    time.sleep(SETTLE)  # anything else the program shows at start-up would be up by now
    assert program.windows() == [window]
    assert window.title == TITLE
    g = window.geometry()
    assert g.viewable
    assert (g.width, g.height) == MAIN_CLIENT
    assert 0 <= g.x and g.x + g.width <= display.width and 0 <= g.y and \
        g.y + g.height <= display.height, f"window off the screen: {g}"
    assert program.popups() == []
    for title in (SETTINGS_TITLE, ABOUT_TITLE):
        assert program.shown(title) == [], title


def test_draws_the_black_window_with_blue_texts_and_pictures_in_place(start, display,
                                                                       artifacts):
    program, window = start()
    g = window.geometry()
    screen = settled_screen(display, window, [IMAGE4, IMAGE1, IMAGE5])
    shot = screen[g.y:g.y + g.height, g.x:g.x + g.width]
    left, top, right, bottom = window.frame()
    save_png(screen[max(top - 8, 0):bottom + 8, max(left - 8, 0):right + 8],
             artifacts / "main-window.png")

    for x, y in EMPTY_SPOTS:
        assert max(shot[y, x]) <= 12, (x, y, shot[y, x])
    for name, (x, y, w, h), file in PICTURES:
        picture = rgb(RESOURCES / file)[:h, :w]
        h, w = picture.shape[:2]
        assert mean_difference(shot[y:y + h, x:x + w], picture) <= PICTURE_TOLERANCE, name
        assert is_blue(shot[y:y + h, x:x + w]).sum() > 50, name
    # A few strokes of the arrows and of the "i", by hand: bluish where the files are.
    for x, y in ((251, 11), (282, 11), (309, 10), (221, 116)):
        assert strongly_blue(shot[y, x]), (x, y, shot[y, x])
    for top_row in MAIN_TEXT_ROWS:
        # Left of the pictures only: the arrows of Image5 share the last row.
        columns = blue_columns(shot, 0, top_row, 215, top_row + 16)
        assert len(columns) > 100, top_row
        assert TEXT_LEFT <= columns.min() <= TEXT_LEFT + 6, (top_row, columns.min())


def test_texts_are_as_wide_as_designed(start, display, artifacts):
    """The labels are laid out for Tahoma: another font makes them wider or narrower (the
    native build registers Wine's Tahoma for itself, the tests' prefix has it too)."""
    program, window = start()
    g = window.geometry()
    shot = settled_screen(display, window, [IMAGE4, IMAGE1, IMAGE5])[g.y:g.y + g.height,
                                                                    g.x:g.x + g.width]
    measured = {}
    for top, (width, blank) in MAIN_LABEL_WIDTHS.items():
        # The ink ends a pixel or two before the advance; Image5 shares the last row.
        right = 215 if top == MAIN_TEXT_ROWS[-1] else g.width
        columns = blue_columns(shot, 0, top, right, top + 16)
        measured[top] = (int(columns.max()) + 1 - TEXT_LEFT, width - blank)
    # Another font, even one close to Tahoma, is off by more over a whole line.
    off = {top: ink - width for top, (ink, width) in measured.items()
           if not -2 <= ink - width <= 1}
    if off:
        save_png(shot, artifacts / "test_startup/texts.png")
    assert off == {}, f"text widths (ink, designed) by row: {measured}"


def test_keys_other_than_f12_do_nothing(start, display, folder):
    program, window = start()
    window.focus_by_click(*MAIN_QUIET_SPOT)
    place = window.geometry()
    for key in ("a", "Return", "Escape", "F11", "space", "Tab", "F1", "ctrl+s"):
        display.key(key)
        assert window.stays_viewable(SETTLE), f"{key} hid the window"
        assert program.running()
        assert window.geometry() == place, key
        assert program.windows() == [window], key
        assert files(folder) == set(), key
    # The keys did reach the window: F12 from the same place writes a picture.
    display.key("F12")
    wait_for_new_files(folder, set())
    window.wait_viewable()


@pytest.mark.parametrize("args", [
    ("--bogus",),
    ("-h", "28.10.2012.14.05.09.jpeg"),
    pytest.param(("--help",), marks=windows_only),  # the Linux command answers these two
    pytest.param(("--version",), marks=windows_only),
])
def test_arguments_are_ignored(start, folder, args):
    """The program reads no argument: with any, it starts as it does with none, and F12 writes
    its shot."""
    program, window = start(args=args)
    assert window.title == TITLE
    assert program.windows() == [window]
    path, _, _ = press_for_shot(window, folder)
    assert files(folder) == {path}
    assert program.running()


def test_alt_f4_ends_the_program(start, display):
    program, window = start()
    window.focus_by_click(*MAIN_QUIET_SPOT)
    display.key("alt+F4")
    assert program.wait_exit() == 0
    wait_until(lambda: not program.pids(), 15, "the program's processes to end")
    # The window manager takes the window off its list after it went, in its own time.
    wait_until(lambda: not window.exists(), 15, "the window to leave the task list")
    wait_until(lambda: program.windows() == [], 15, "no window of the program listed")


def test_layout_follows_a_larger_dpi(start, display, dpi):
    dpi(144)
    program, window = start()
    g = window.geometry()
    fits = [h for h in range(14, 41)
            if (mul_div(MAIN_CLIENT[0], h, 13), mul_div(MAIN_CLIENT[1], h, 13))
            == (g.width, g.height)]
    assert len(fits) == 1, f"no text height explains the client size {g.width}x{g.height}"
    h = fits[0]

    screen = settled_screen(display, window, [scale(IMAGE4, h), scale(IMAGE1, h)])
    shot = screen[g.y:g.y + g.height, g.x:g.x + g.width]
    # The pictures keep their size and start at their controls' scaled corners.
    for name, box, file in PICTURES:
        x, y, w, height = scale(box, h)
        picture = rgb(RESOURCES / file)[:height, :w]
        ph, pw = picture.shape[:2]
        assert mean_difference(shot[y:y + ph, x:x + pw], picture) <= PICTURE_TOLERANCE, name
    image4 = scale(IMAGE4, h)
    assert strongly_blue(shot[image4[1] + 2, image4[0] + 4])
    text_left = mul_div(TEXT_LEFT, h, 13)
    for top_row in MAIN_TEXT_ROWS:
        top = mul_div(top_row, h, 13)
        columns = blue_columns(shot, 0, top, mul_div(215, h, 13), top + mul_div(16, h, 13))
        assert len(columns) > 100, top_row
        assert text_left <= columns.min() <= text_left + 8, (top_row, columns.min())

    # The designed centre of Image1 is empty space now; its scaled centre opens About.
    window.click(*centre(IMAGE1))
    time.sleep(SETTLE)
    assert program.shown(ABOUT_TITLE) == []
    window.click(*centre(scale(IMAGE1, h)))
    about = program.wait_for_window(ABOUT_TITLE)
    expected = (mul_div(ABOUT_CLIENT[0], h, 13), mul_div(ABOUT_CLIENT[1], h, 13))
    about.wait_geometry(lambda a: (a.width, a.height) == expected)
