"""The way to the tray on a desktop with no notification area (a bare window manager, a desktop
whose panel has no tray): the window is minimised instead of hidden, so it stays in the task
list; a tray that comes later gets the icon, and one that goes leaves the window minimised."""

from __future__ import annotations

import time

import pytest

from builds import DESKTOP, SWAY, linux_only, not_on_sway
from design import IMAGE4, centre
from program import SETTLE, TITLE, assert_back_at, bmp_size, press_for_shot
from tray import SWAY_SHOWS_THE_MINIMISED, StatusNotifierTray, SystemTray, to_tray
from xdisplay import wait_until

pytestmark = linux_only

# Each kind of notification area the native icon goes to, made and started on demand.
AREAS = {
    "status notifier": lambda display, bus: StatusNotifierTray(bus),
    "system tray": lambda display, bus: SystemTray(display, TITLE),
}
# What sway has no counterpart of.
NOT_ON_SWAY = {"system tray": not_on_sway("the system tray docks X windows, and the program on "
                                          "sway is a Wayland client: its tray is a status "
                                          "notifier host")}
# sway ignores a toplevel's set_minimized: the window stays shown as it was, and so in the task
# list (a bar's taskbar) where the user finds it.
SWAY_KEEPS_IT_SHOWN = DESKTOP == SWAY


@pytest.fixture(params=[pytest.param(name, marks=NOT_ON_SWAY.get(name, ())) for name in AREAS])
def area(request, display, bus):
    """Starts the notification area when called; stopped at the end of the test."""
    made = []

    def start():
        made.append(AREAS[request.param](display, bus))
        return made[-1]

    yield start
    for each in made:
        each.host.close()


def minimised(window) -> bool:
    """Whether the window waits minimised in the task list (on sway: shown, as it stays)."""
    return window.viewable() if SWAY_KEEPS_IT_SHOWN else window.iconic()


def assert_minimised(program, display, window) -> None:
    """Minimised, and so still in the task list: the user can always bring it back."""
    # The window manager sets the two one after the other: each is waited for.
    wait_until(lambda: minimised(window), 30, "the window to be minimised")
    wait_until(lambda: window in display.clients(), 30, "the window in the task list")
    if SWAY_KEEPS_IT_SHOWN:
        assert program.shown(TITLE) == [window], "a window (an error box?) appeared"
    else:
        assert "_NET_WM_STATE_SKIP_TASKBAR" not in window.states()
        assert program.shown(TITLE) == [], "a window (an error box?) appeared"
    assert program.running()


def from_task_list(display, window) -> None:
    """What a task list does when its entry is clicked."""
    display.xdotool("windowactivate", str(window.wid))


@not_on_sway("the window sway keeps shown is the active one still: a task list's activation "
             "changes nothing the program could take for the window's return")
def test_image4_minimises_and_the_task_list_brings_the_window_back_out_of_the_tray(
        start, display, area, folder):
    program, window = start()
    g = window.geometry()
    window.click(*centre(IMAGE4))
    assert_minimised(program, display, window)

    from_task_list(display, window)
    assert_back_at(window, g)
    # Out of the tray: a notification area that comes now gets no icon.
    tray = area()
    time.sleep(SETTLE)
    assert tray.icons() == 0
    assert window.viewable() and not window.iconic()
    # And the capture surface was sized again, as after a click on the icon.
    path, _, _ = press_for_shot(window, folder,
                                size=bmp_size(display.width, display.height, 32))
    assert_back_at(window, g)


def test_a_tray_that_comes_later_gets_the_icon_and_its_click_brings_the_window_back(
        start, display, area):
    program, window = start()
    g = window.geometry()
    window.click(*centre(IMAGE4))
    assert_minimised(program, display, window)

    tray = area()
    wait_until(lambda: tray.icons() == 1, 30, "the icon in the tray that came")
    assert minimised(window), "the window left the task list"
    tray.click()
    assert_back_at(window, g)
    wait_until(lambda: tray.icons() == 0, 30, "the icon to leave the tray")
    wait_until(lambda: not window.iconic(), 30, "the window to be no longer minimised")


@SWAY_SHOWS_THE_MINIMISED
def test_a_tray_that_goes_leaves_the_hidden_window_minimised(start, display, area):
    tray = area()
    program, window = start()
    g = window.geometry()
    to_tray(window, tray)
    assert not window.iconic(), "hidden behind the icon, not minimised"

    tray.host.stop()
    assert_minimised(program, display, window)
    tray.host.start()
    wait_until(lambda: tray.icons() == 1, 30, "the icon in the tray that came back")
    tray.click()
    assert_back_at(window, g)
    wait_until(lambda: tray.icons() == 0, 30, "the icon to leave the tray")
