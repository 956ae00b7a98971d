"""The About window: one instance, its look, the address that opens the home page, closing it,
and how it lives beside the main window (tray, capture, minimised, program end)."""

from __future__ import annotations

import time

import pytest

from builds import windows_only
from design import (ABOUT_CLIENT, ABOUT_LABELS, ABOUT_QUIET_SPOT, ADDRESS_LEFT_COVER,
                    ADDRESS_RIGHT_COVER, ADDRESS_ROWS, DESIGN_TEXT_HEIGHT, HOME_PAGE, IMAGE1,
                    MAIN_CLIENT, MAIN_QUIET_SPOT, TEXT_MARGIN, centre, mul_div, scale,
                    text_height)
from program import (ABOUT_TITLE, SETTLE, TITLE, assert_back_at, blue_columns, bmp_size, files,
                     mean_difference, rgb, save_png, wait_for_file, wait_for_new_files,
                     wait_scaled_about)
from tray import to_tray
from xdisplay import wait_until

ADDRESS_MIDDLE_ROW = sum(ADDRESS_ROWS) // 2
# A click or a key press that opens nothing has had its chance after this long.
NOTHING_OPENS_AFTER = 2.0


@pytest.fixture
def opened(start, urls):
    """The program with About opened from Image1 and moved beside the main window.

    Both appear at the same default place under Wine, About on top; beside each other the main
    window's pictures stay clickable and the two read well in a picture.
    """
    program, main = start(env=urls.env)
    main.click(*centre(IMAGE1))
    about = program.wait_for_window(ABOUT_TITLE)
    right = main.frame()[2]
    about.move(right + 12, main.geometry().y)
    about.wait_geometry(lambda g: g.x >= right and g.viewable)
    return program, main, about


def address_stretch(about) -> tuple[int, int]:
    """The first and last column of the address's blue letters."""
    columns = wait_until(lambda: blue_columns(about.grab(), 0, ADDRESS_ROWS[0], ABOUT_CLIENT[0],
                                              ADDRESS_ROWS[1]).tolist(),
                         30, "the address to be drawn")
    return min(columns), max(columns)


def test_opens_one_about_window_of_the_designed_size_with_blue_texts(opened, display,
                                                                      artifacts):
    program, main, about = opened
    g = about.geometry()
    assert g.viewable
    assert (g.width, g.height) == ABOUT_CLIENT
    assert main.viewable()

    main.click(*centre(IMAGE1))
    time.sleep(SETTLE)
    assert program.windows(ABOUT_TITLE) == [about]
    assert set(program.windows()) == {main, about}
    assert about.viewable()

    shot = about.grab()
    for text, (x, y, _, height) in ABOUT_LABELS.items():
        columns = blue_columns(shot, 0, y, ABOUT_CLIENT[0], y + height)
        assert len(columns) > 40, text
        # Left-aligned at the label's place; how far a text runs depends on the font.
        assert x <= columns.min() <= x + 4, (text, columns.min())
    first, last = address_stretch(about)
    # Only the middle of the address shows: the black pictures cover both ends.
    assert first >= ADDRESS_LEFT_COVER[0] + ADDRESS_LEFT_COVER[2]
    assert last < ADDRESS_RIGHT_COVER[0]
    assert last - first > 40

    # The README's picture: both windows with their frames.
    save_png(both_windows(display, main, about), artifacts / "windows.png")


@pytest.mark.parametrize("x, clicks, opened_pages", [
    pytest.param(None, 1, 1, id="click"),
    pytest.param(None, 2, 1, id="double click"),
    pytest.param(50, 1, 0, id="click on the left cover"),
    pytest.param(280, 1, 0, id="click on the right cover"),
])
def test_a_click_on_the_visible_address_opens_the_home_page_once(opened, urls, x, clicks,
                                                                 opened_pages):
    program, _, about = opened
    if x is None:
        x = sum(address_stretch(about)) // 2
    about.click(x, ADDRESS_MIDDLE_ROW, repeat=clicks)
    if opened_pages:
        wait_until(lambda: urls.lines(), 30, "the address to be opened")
    time.sleep(NOTHING_OPENS_AFTER)
    assert urls.lines() == [HOME_PAGE] * opened_pages
    assert program.running()
    assert about.viewable()


def test_closing_about_hides_it_and_image1_brings_the_same_one_back(opened, display):
    program, main, about = opened
    about.focus_by_click(*ABOUT_QUIET_SPOT)
    display.key("alt+F4")
    about.wait_hidden()
    assert main.stays_viewable(SETTLE)
    assert program.running()
    assert program.shown(ABOUT_TITLE) == []

    main.click(*centre(IMAGE1))
    assert program.wait_for_window(ABOUT_TITLE) == about
    time.sleep(SETTLE)
    assert program.shown(ABOUT_TITLE) == [about]
    assert about.geometry().width == ABOUT_CLIENT[0]


VISIBLE, ICONIC = 2, 4
SW_MINIMIZE, SW_RESTORE = 6, 9


@windows_only
def test_image1_brings_a_minimised_about_window_back_restored(opened, launch, tool):
    """An owned window has no taskbar button: Image1 is the only way back to it."""
    program, main, about = opened
    place, main_place = about.geometry(), main.geometry()
    window_state = tool("SNIMAR_WINDOW_STATE")

    def state(title: str, show_command: int = 0) -> int:
        """How Windows sees a window, after a ShowWindow command (0: none). Wine unmaps a
        minimised window, so X cannot tell minimised from hidden."""
        args = (title, str(show_command)) if show_command else (title,)
        return launch(window_state, args=args).wait_exit(60)

    # Through Windows, not the window manager: openbox minimises a transient window's owner
    # with it and brings all of them back together, while on Windows the main window stays.
    state(ABOUT_TITLE, SW_MINIMIZE)
    about.wait_hidden()
    state(TITLE, SW_RESTORE)
    # openbox animates the way back from the bottom of the screen with the window already
    # mapped: a click aimed at it on the way lands where it no longer is.
    assert_back_at(main, main_place)
    assert state(ABOUT_TITLE) & (VISIBLE | ICONIC) == ICONIC
    assert not about.viewable()

    main.click(*centre(IMAGE1))
    about.wait_geometry(lambda g: g.viewable and (g.width, g.height) ==
                        (place.width, place.height))
    assert about.stays_viewable(SETTLE)
    assert state(ABOUT_TITLE) & (VISIBLE | ICONIC) == VISIBLE
    assert program.windows(ABOUT_TITLE) == [about]
    assert main.viewable()


@pytest.mark.parametrize("key", ["F12", "shift+F12"])
def test_f12_in_about_writes_nothing(opened, display, folder, key):
    program, main, about = opened
    about.focus_by_click(*ABOUT_QUIET_SPOT)
    display.key(key)
    assert main.stays_viewable(NOTHING_OPENS_AFTER), "the main window hid"
    assert files(folder) == set()
    assert about.viewable()
    assert program.running()


def test_an_open_about_window_shows_in_a_capture(opened, display, folder):
    program, main, about = opened
    shown = about.grab()
    g = about.geometry()
    main.focus_by_click(*MAIN_QUIET_SPOT)
    display.key("F12")
    shot = wait_for_new_files(folder, set())[0]
    wait_for_file(shot, bmp_size(display.width, display.height, 32))
    main.wait_viewable()
    assert about.viewable()
    captured = rgb(shot)[g.y:g.y + g.height, g.x:g.x + g.width]
    assert mean_difference(captured, shown) < 2.0


def test_about_stays_while_the_main_window_is_in_the_tray(opened, tray):
    program, main, about = opened
    place = main.geometry()
    to_tray(main, tray)
    assert about.stays_viewable(SETTLE)
    assert program.running()

    tray.click()
    main.wait_geometry(lambda g: g == place)
    assert about.viewable()


def test_closing_the_main_window_with_about_open_ends_the_program(opened, display):
    program, main, about = opened
    main.focus_by_click(*MAIN_QUIET_SPOT)
    display.key("alt+F4")
    assert program.wait_exit() == 0
    wait_until(lambda: not program.pids(), 15, "the program's processes to end")
    # The window manager takes the windows off its list after they went, in its own time.
    wait_until(lambda: not main.exists(), 15, "the main window to leave the task list")
    wait_until(lambda: not about.exists(), 15, "the About window to leave the task list")


def both_windows(display, main, about):
    """The main window and About, frames included, as the screen shows them."""
    boxes = [main.frame(), about.frame()]
    left, top = max(min(b[0] for b in boxes), 0), max(min(b[1] for b in boxes), 0)
    right = min(max(b[2] for b in boxes), display.width)
    bottom = min(max(b[3] for b in boxes), display.height)
    return display.grab(left, top, right - left, bottom - top)


@pytest.mark.parametrize("setting", [144, 192])
def test_the_address_shows_the_same_part_at_every_dpi(start, display, dpi, urls, artifacts,
                                                      setting):
    """The black pictures grow with their boxes, so the address shows the stretch it shows at
    96 dpi, scaled, and takes clicks there alone; the window holds its texts."""
    seen = {}
    for each in (96, setting):
        dpi(each)
        program, main = start(env=urls.env)
        h = text_height(main.geometry().height, MAIN_CLIENT[1])
        main.click(*centre(scale(IMAGE1, h)))
        about = program.wait_for_window(ABOUT_TITLE)
        g = wait_scaled_about(about, h)
        widths = [w.frame()[2] - w.frame()[0] for w in (main, about)]
        if sum(widths) + 12 <= display.width:
            # Side by side at the top, for the picture below, where the screen is wide enough.
            # Wine takes the place as the client area's, openbox as the frame's: near the top
            # either way, the frames on the screen.
            main.move(0, 40)
            main.wait_geometry(lambda m: m.x < 40 and 20 <= m.y < 100)
            right = main.frame()[2]
            about.move(right + 12, 40)
            g = about.wait_geometry(lambda a: a.x >= right and 20 <= a.y < 100)
        top, bottom = (mul_div(row, h, DESIGN_TEXT_HEIGHT) for row in ADDRESS_ROWS)
        columns = wait_until(lambda: blue_columns(about.grab(), 0, top, g.width, bottom).tolist(),
                             30, "the address to be drawn")
        shot = about.grab()
        for cover in (ADDRESS_LEFT_COVER, ADDRESS_RIGHT_COVER):
            x, _, w, _ = scale(cover, h)
            assert shot[top:bottom, x:x + w].max() <= 12, f"the address shows under {cover}"
        # Every visible text ends the design's margin (scaled) inside the window.
        for text, (x, y, _, height) in ABOUT_LABELS.items():
            row = [mul_div(v, h, DESIGN_TEXT_HEIGHT) for v in (y, y + height)]
            ink = blue_columns(shot, 0, row[0], g.width, row[1])
            assert len(ink) > 0 and ink.max() + 1 + mul_div(TEXT_MARGIN, h, 13) <= g.width, text
        seen[each] = (min(columns), max(columns), h)
        if each == setting:
            save_png(both_windows(display, main, about), artifacts / f"windows-{setting}dpi.png")
            about.click(mul_div(50, h, DESIGN_TEXT_HEIGHT), (top + bottom) // 2)
            about.click(sum(seen[each][:2]) // 2, (top + bottom) // 2)
            wait_until(lambda: urls.lines(), 30, "the address to be opened")
            time.sleep(NOTHING_OPENS_AFTER)
            assert urls.lines() == [HOME_PAGE]
        program.stop()

    first, last, h = seen[setting]
    first96, last96, _ = seen[96]
    # The same letters show: the left cover cuts the address where it cut it at 96 dpi, scaled,
    # give or take a pixel of the letters' own places at that size, and the right one hides
    # nothing (above), as at 96 dpi. How far the text runs is its font's business.
    assert abs(first - mul_div(first96, h, DESIGN_TEXT_HEIGHT)) <= mul_div(3, h, 13), seen
    assert last - first > mul_div(40, h, DESIGN_TEXT_HEIGHT), seen
