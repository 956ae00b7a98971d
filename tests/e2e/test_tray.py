"""The way to the tray and back: Image4, clicks on the icon, and a restarted taskbar."""

from __future__ import annotations

import time

import pytest

from design import IMAGE4, IMAGE5, centre
from program import (SETTLE, TITLE, assert_back_at, assert_still, files, press_for_shot, shot_base)
from xdisplay import wait_until

ICON = (10, 10)  # inside the first icon of Wine's tray window
CELL = 20  # Wine lays the icons out in a row, a 16 px icon and 2 px each side apiece


def tray_icons(display) -> int:
    """Icons shown in Wine's tray window (0 when it is gone or unmapped)."""
    for window in display.find_windows("Wine System Tray"):
        if not window.viewable():
            continue
        try:
            picture = window.grab()
        except AssertionError:
            continue  # destroyed between the two looks
        # Columns holding anything but the background colour.
        used = (picture != picture[-1, -1]).any(axis=(0, 2)).nonzero()[0]
        if len(used):
            return int(used[-1]) // CELL + 1
    return 0


def to_tray(window):
    """Clicks Image4; Wine's tray window once it shows the program's icon."""
    window.click(*centre(IMAGE4))
    window.wait_hidden()
    tray = window.display.tray()
    wait_until(lambda: tray_icons(window.display) == 1, 30, "one icon in the tray")
    return tray


def assert_restored(program, window, g):
    """The window is back as it was, alone (no error box), and the icon is gone."""
    assert_back_at(window, g)
    wait_until(lambda: tray_icons(window.display) == 0, 30, "the icon to leave the tray")
    time.sleep(SETTLE)
    assert window.viewable(), "the window went away again"
    assert window.geometry() == g
    assert program.shown(TITLE) == [window], "another window titled like the program"
    assert tray_icons(window.display) == 0
    assert program.running()


@pytest.mark.parametrize("clicks", [1, 2])
def test_image4_hides_the_window_and_a_click_on_the_icon_brings_it_back(start, clicks):
    program, window = start()
    g = window.geometry()
    for _ in range(2):  # and again, from a window that came back
        tray = to_tray(window)
        assert not window.viewable()
        tray.click(*ICON, repeat=clicks)
        assert_restored(program, window, g)


def test_a_right_click_on_the_icon_does_nothing(start, display):
    program, window = start()
    g = window.geometry()
    tray = to_tray(window)
    tray.click(*ICON, button=3)
    time.sleep(SETTLE)
    assert not window.viewable()
    assert tray_icons(display) == 1
    assert program.popups() == []
    # The icon still answers a left click afterwards.
    tray.click(*ICON)
    assert_restored(program, window, g)


def test_image5_does_nothing(start, display, folder):
    program, window = start()
    g = window.geometry()
    window.click(*centre(IMAGE5))
    window.click(*centre(IMAGE5), repeat=2)
    time.sleep(SETTLE)
    assert window.viewable()
    assert window.geometry() == g
    assert tray_icons(display) == 0
    assert program.windows(TITLE) == [window]
    assert files(folder) == set()


def test_f12_works_after_the_return_from_the_tray(start, folder):
    program, window = start()
    g = window.geometry()
    to_tray(window).click(*ICON)
    assert_restored(program, window, g)
    path, pressed, seen = press_for_shot(window, folder)
    shot_base(path.name, "ru_RU.UTF-8", pressed, seen)
    assert_back_at(window, g)
    assert_still(folder, {path})


def test_a_restarted_taskbar_keeps_one_working_icon(start, launch, tool, display):
    taskbar_created = tool("SNIMAR_TASKBAR_CREATED")
    program, window = start()
    g = window.geometry()

    def broadcast():
        """Wine never broadcasts "TaskbarCreated" itself: a tiny helper does."""
        assert launch(taskbar_created).wait_exit(60) == 0
        time.sleep(SETTLE)

    broadcast()  # not in the tray: the broadcast adds no icon
    assert tray_icons(display) == 0
    assert window.viewable()

    to_tray(window)
    broadcast()
    assert not window.viewable()
    assert tray_icons(display) == 1
    assert program.shown(TITLE) == [], "a window (an error box?) appeared"
    display.tray().click(*ICON)
    assert_restored(program, window, g)
