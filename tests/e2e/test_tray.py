"""The way to the tray and back: Image4, clicks on the icon, and a restarted taskbar. The tray is
Wine's own window for the Windows build; for the native one a stand-in panel on D-Bus and a real
panel, xfce4-panel, which shows the program's StatusNotifierItem or its XEmbed icon."""

from __future__ import annotations

import time

import pytest

from builds import BUILD, WINDOWS
from design import IMAGE5, centre
from program import SETTLE, TITLE, assert_back_at, assert_still, files, press_for_named_shot
from tray import HOSTS, SWAY_SHOWS_THE_MINIMISED, to_tray
from xdisplay import wait_until

# A test of the way through the tray runs with each host of the build's tray.
each_host = pytest.mark.parametrize("tray", HOSTS, indirect=True)


def assert_restored(program, window, g, tray):
    """The window is back as it was, alone (no error box), and the icon is gone."""
    assert_back_at(window, g)
    wait_until(lambda: tray.icons() == 0, 30, "the icon to leave the tray")
    time.sleep(SETTLE)
    assert window.viewable(), "the window went away again"
    assert window.geometry() == g
    assert program.shown(TITLE) == [window], "another window titled like the program"
    assert tray.icons() == 0
    assert program.running()


@each_host
@pytest.mark.parametrize("clicks", [1, 2])
def test_image4_hides_the_window_and_a_click_on_the_icon_brings_it_back(start, tray, clicks):
    program, window = start()
    g = window.geometry()
    for _ in range(2):  # and again, from a window that came back
        to_tray(window, tray)
        assert not window.viewable()
        tray.click(repeat=clicks)
        assert_restored(program, window, g, tray)


@each_host
def test_a_right_click_on_the_icon_does_nothing(start, tray):
    program, window = start()
    g = window.geometry()
    to_tray(window, tray)
    tray.click(button=3)
    time.sleep(SETTLE)
    assert not window.viewable()
    assert tray.icons() == 1
    assert program.popups() == []
    # The icon still answers a left click afterwards.
    tray.click()
    assert_restored(program, window, g, tray)


def test_image5_does_nothing(start, tray, folder):
    program, window = start()
    g = window.geometry()
    window.click(*centre(IMAGE5))
    window.click(*centre(IMAGE5), repeat=2)
    time.sleep(SETTLE)
    assert window.viewable()
    assert window.geometry() == g
    assert tray.icons() == 0
    assert program.windows(TITLE) == [window]
    assert files(folder) == set()


@each_host
def test_f12_works_after_the_return_from_the_tray(start, tray, folder):
    program, window = start()
    g = window.geometry()
    to_tray(window, tray)
    tray.click()
    assert_restored(program, window, g, tray)
    path = press_for_named_shot(window, folder, g)
    assert_still(folder, {path})


@pytest.fixture
def restart_taskbar(tray, launch, tool):
    """What a taskbar that starts again does: Windows broadcasts "TaskbarCreated" (Wine never
    does it itself: a tiny helper does), a panel starts its watcher again."""
    if BUILD != WINDOWS:
        return tray.host.restart
    taskbar_created = tool("SNIMAR_TASKBAR_CREATED")

    def broadcast() -> None:
        assert launch(taskbar_created).wait_exit(60) == 0

    return broadcast


@SWAY_SHOWS_THE_MINIMISED
@each_host
def test_a_restarted_taskbar_keeps_one_working_icon(start, tray, restart_taskbar):
    program, window = start()
    g = window.geometry()

    restart_taskbar()  # not in the tray: the restart adds no icon
    time.sleep(SETTLE)
    assert tray.icons() == 0
    assert window.viewable()

    to_tray(window, tray)
    restart_taskbar()
    # The icon comes back by itself (under the native build it registers again).
    wait_until(lambda: tray.icons() == 1, 30, "the icon in the restarted tray")
    time.sleep(SETTLE)
    assert not window.viewable()
    assert tray.icons() == 1
    assert program.shown(TITLE) == [], "a window (an error box?) appeared"
    tray.click()
    assert_restored(program, window, g, tray)
