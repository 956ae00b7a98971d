"""The program starts: its one window, how it looks, which keys it ignores, how it ends, and how
its layout follows the screen's dpi."""

from __future__ import annotations

import time
from pathlib import Path

import numpy
import pytest
import Xlib.X
from PIL import Image

from builds import not_on_sway, windows_only
from design import (DESIGN_TEXT_HEIGHT, EMPTY_SPOTS, IMAGE1, IMAGE4, IMAGE5,
                    MAIN_CLIENT, MAIN_LABEL_WIDTHS, MAIN_QUIET_SPOT, MAIN_TEXT_ROWS, TEXT_LEFT,
                    TEXT_MARGIN, centre, mul_div, scale, text_height)
from program import (ABOUT_TITLE, SETTINGS_TITLE, SETTLE, TITLE, blue_columns, files, is_blue,
                     mean_difference, press_for_shot, rgb, save_png, wait_for_new_files,
                     wait_scaled_about)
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


@pytest.mark.parametrize("key", ["a", "Return", "Escape", "space", "Tab", "F1", "F11",
                                 "shift+F11", "ctrl+s", "Print"])
def test_keys_other_than_f12_do_nothing(start, display, folder, key):
    program, window = start()
    window.focus_by_click(*MAIN_QUIET_SPOT)
    place = window.geometry()
    display.key(key)
    assert window.stays_viewable(SETTLE), f"{key} hid the window"
    assert program.running()
    assert window.geometry() == place
    assert program.windows() == [window]
    assert files(folder) == set()
    # The key did reach the window: F12 from the same place writes a picture.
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


def scaled_picture(file: str, h: int) -> numpy.ndarray:
    """A picture file as the layout scaled by h / 13 shows it: each new pixel the mean of the
    pixels it covers (so at a whole factor each pixel repeated). Each pixel repeated h times,
    then each 13 × 13 block's mean; where the rounded size ends short of the picture or reaches
    past it, what is left over is dropped, or the last pixels are the mean of what they cover."""
    with Image.open(RESOURCES / file) as image:
        pixels = numpy.asarray(image.convert("RGB")).astype(float)
    n = DESIGN_TEXT_HEIGHT
    height, width = (mul_div(side, h, n) for side in pixels.shape[:2])
    repeated = numpy.repeat(numpy.repeat(pixels, h, axis=0), h, axis=1)[:height * n, :width * n]
    covered = numpy.ones(repeated.shape[:2])
    pad = ((0, height * n - repeated.shape[0]), (0, width * n - repeated.shape[1]))
    repeated = numpy.pad(repeated, pad + ((0, 0),))
    covered = numpy.pad(covered, pad)
    sums = repeated.reshape(height, n, width, n, 3).sum(axis=(1, 3))
    counts = covered.reshape(height, n, width, n).sum(axis=(1, 3))
    return numpy.floor(sums / counts[..., None] + 0.5).astype(numpy.uint8)


def blue_extent(pixels: numpy.ndarray) -> tuple[int, int, int, int]:
    """The first and last column and row holding blue."""
    rows, columns = numpy.nonzero(is_blue(pixels))
    return int(columns.min()), int(columns.max()), int(rows.min()), int(rows.max())


@pytest.mark.parametrize("setting", [96, 144, 192])
def test_layout_follows_the_dpi(start, display, dpi, artifacts, setting):
    dpi(setting)
    program, window = start()
    g = window.geometry()
    h = text_height(g.height, MAIN_CLIENT[1])
    scaled_width = mul_div(MAIN_CLIENT[0], h, DESIGN_TEXT_HEIGHT)
    if setting == 96:
        assert (g.width, g.height) == MAIN_CLIENT
    else:
        assert h > DESIGN_TEXT_HEIGHT
        assert g.width >= scaled_width

    screen = settled_screen(display, window, [scale(IMAGE4, h), scale(IMAGE1, h)])
    shot = screen[g.y:g.y + g.height, g.x:g.x + g.width]
    save_png(shot, artifacts / f"test_startup/main-{setting}dpi.png")
    # The pictures grow with the layout, from their controls' scaled corners, clipped to their
    # scaled boxes: as large beside the texts as designed.
    for name, box, file in PICTURES:
        x, y, w, height = scale(box, h)
        picture = scaled_picture(file, h)[:height, :w]
        ph, pw = picture.shape[:2]
        drawn = shot[y:y + ph, x:x + pw]
        assert mean_difference(drawn, picture) <= PICTURE_TOLERANCE, name
        expected = blue_extent(picture)
        assert all(abs(a - b) <= 2 for a, b in zip(blue_extent(drawn), expected)), \
            (name, blue_extent(drawn), expected)
    image4 = scale(IMAGE4, h)
    assert strongly_blue(shot[image4[1] + 2 * h // 13, image4[0] + 4 * h // 13])

    # Every text starts at its scaled place and ends inside the window, the design's margin
    # (scaled) before its edge; a window grown for its text grows no further than that.
    text_left = mul_div(TEXT_LEFT, h, DESIGN_TEXT_HEIGHT)
    image5_left = scale(IMAGE5, h)[0]
    ink_end = 0
    for top_row in MAIN_TEXT_ROWS:
        top = mul_div(top_row, h, DESIGN_TEXT_HEIGHT)
        right = image5_left if top_row == MAIN_TEXT_ROWS[-1] else g.width
        columns = blue_columns(shot, 0, top, right, top + mul_div(16, h, DESIGN_TEXT_HEIGHT))
        assert len(columns) > 100, top_row
        assert text_left <= columns.min() <= text_left + 8, (top_row, columns.min())
        ink_end = max(ink_end, int(columns.max()) + 1)
    margin = mul_div(TEXT_MARGIN, h, DESIGN_TEXT_HEIGHT)
    assert ink_end + margin <= g.width, (ink_end, margin, g.width)
    if g.width > scaled_width:
        # The last letter's side bearing lies between its ink and the label's end.
        assert g.width - ink_end <= margin + mul_div(3, h, DESIGN_TEXT_HEIGHT), \
            (ink_end, margin, g.width)

    # The pictures take clicks in their scaled boxes: where the designed centre of Image1
    # lies outside its scaled box nothing opens; its scaled centre opens About.
    if not scale(IMAGE1, h)[0] <= centre(IMAGE1)[0]:
        window.click(*centre(IMAGE1))
        time.sleep(SETTLE)
        assert program.shown(ABOUT_TITLE) == []
    window.click(*centre(scale(IMAGE1, h)))
    about = program.wait_for_window(ABOUT_TITLE)
    wait_scaled_about(about, h)


def window_icons(window) -> dict[int, numpy.ndarray]:
    """The icons a window lists for the window manager (_NET_WM_ICON), Wine's windows too, by
    size: RGBA arrays."""
    prop = window.xwin.get_full_property(window.display.atom("_NET_WM_ICON"),
                                         Xlib.X.AnyPropertyType)
    data = numpy.array(prop.value if prop else [], dtype=numpy.uint64).astype(numpy.uint32)
    icons, at = {}, 0
    while at + 2 <= len(data):
        width, height = int(data[at]), int(data[at + 1])
        argb = data[at + 2:at + 2 + width * height].reshape(height, width)
        icons[width] = numpy.stack([(argb >> shift) & 0xFF for shift in (16, 8, 0, 24)],
                                   axis=-1).astype(numpy.uint8)
        at += 2 + width * height
    return icons


def icon_file(name: str) -> numpy.ndarray:
    with Image.open(RESOURCES / "icons" / name) as image:
        return numpy.asarray(image.convert("RGBA"))


APP_ICON_SIZES = sorted(int(p.stem.split("-")[1]) for p in (RESOURCES / "icons").glob("app-*.png"))


@not_on_sway("a window's icons are an X property; an xdg-shell toplevel has none of its own "
             "(the desktop takes the icon of its app_id's desktop entry)")
@pytest.mark.parametrize("setting", [96, 144, 192])
def test_window_icons_come_at_the_sizes_of_the_dpi(start, dpi, setting):
    """As designed the main window shows its own 16-pixel camera; at a dpi whose small icons
    are larger, both windows show the application icon, whose own sizes are those listed or
    those the system made from them, never the small one blown up."""
    dpi(setting)
    program, main = start()
    h = text_height(main.geometry().height, MAIN_CLIENT[1])
    main.click(*centre(scale(IMAGE1, h)))
    about = program.wait_for_window(ABOUT_TITLE)
    small = mul_div(16, setting, 96)
    for window in (main, about):
        icons = wait_until(lambda: window_icons(window), 30, "the window's icons")
        if setting == 96 and window == main:
            assert sorted(icons) == [16]
            assert mean_difference(icons[16], icon_file("window-16.png")) <= 4, "own icon"
            continue
        assert max(icons) >= small, sorted(icons)
        assert min(icons) >= min(small, APP_ICON_SIZES[0]), sorted(icons)
        for size, pixels in icons.items():
            if size in APP_ICON_SIZES:
                assert mean_difference(pixels, icon_file(f"app-{size}.png")) <= 4, size
