"""The native build in a Wayland session: an X client there sees no screen, so F12 asks the
desktop portal for the picture. The module runs its own headless session (wayland.py): sway
with Xwayland, the portal and its back ends; the program runs as the session's user on sway's
Xwayland display."""

from __future__ import annotations

import time
from pathlib import Path
from typing import Iterator

import pytest

from builds import linux_only
from kde import KdeSession
from program import (SETTLE, TITLE, NativeProgram, assert_back_at, assert_still, bmp_size,
                     files, press_for_shot, rgb, save_png, shot_base)
from wayland import WaylandSession
from xdisplay import Display, wait_until

pytestmark = linux_only

LOCALE = "ru_RU.UTF-8"
DESKTOPS = {"sway": WaylandSession, "kde": KdeSession}


@pytest.fixture(scope="module", params=list(DESKTOPS))
def wayland(request) -> Iterator[WaylandSession]:
    with DESKTOPS[request.param](1280, 800) as session:
        yield session


@pytest.fixture(scope="module")
def xwayland(wayland: WaylandSession) -> Iterator[Display]:
    """sway's Xwayland, which starts on this first connection."""
    with Display(attach=wayland.display) as display:
        yield display


@pytest.fixture(scope="module")
def installed(wayland: WaylandSession, exe: Path, locales: Path) -> tuple[Path, Path]:
    from locales import ensure_locale
    ensure_locale(locales, LOCALE)
    return wayland.install(exe, locales, LOCALE)


@pytest.fixture
def start(wayland, xwayland, installed, logs, folder):
    """Starts the program in the session, as its user, in ``folder``; returns it with its main
    window once shown. Stopped by PID at the end."""
    wayland.give(folder)
    started: list[NativeProgram] = []

    def start_program():
        exe, places = installed
        program = NativeProgram(exe, xwayland, folder, logs, places, locale=LOCALE,
                                env=wayland.env, popen=wayland.as_user())
        started.append(program)
        return program, program.wait_for_window()

    yield start_program
    for program in reversed(started):
        program.stop()


def error_boxes(program, window):
    return [w for w in program.shown(TITLE) if w != window]


def test_the_session_portal_answers_with_the_screen(wayland):
    """The session itself: what the program relies on, without the program."""
    screen = wayland.screen()
    code, uri = wayland.portal_screenshot()
    written = wayland.portal_pictures()
    try:
        assert (code, {uri}) == (0, {f"file://{path}" for path in written})
        assert wayland.differing(rgb(written.pop()), screen) == 0
    finally:
        for path in wayland.portal_pictures():
            path.unlink()


def test_f12_writes_the_screen_without_the_window_and_leaves_no_portal_file(
        wayland, start, folder, artifacts):
    background = wayland.screen()  # the program's window not there yet
    assert not wayland.portal_pictures()
    program, window = start()
    g = window.geometry()

    path, pressed, seen = press_for_shot(window, folder,
                                         size=bmp_size(wayland.width, wayland.height, 32))
    shot_base(path.name, LOCALE, pressed, seen)
    assert_back_at(window, g)
    picture = rgb(path)
    differing = wayland.differing(picture, background)
    if differing:
        save_png(picture, artifacts / "test_wayland/shot.png")
        save_png(background, artifacts / "test_wayland/screen.png")
    assert differing == 0, "pixels of the shot differ from the desktop's own picture"
    assert program.error_texts() == []
    assert not wayland.portal_pictures(), "the portal's picture was left behind"
    assert_still(folder, {path})
    assert program.running()


@pytest.fixture
def portal_stopped(wayland):
    """The portal's frontend stopped for the test; started again afterwards."""
    yield wayland.stop_portal
    wayland.start_portal()


@pytest.mark.parametrize("stopped", ["before the program starts", "while it runs"])
def test_without_the_portal_f12_shows_one_error_box(wayland, start, xwayland, folder,
                                                    portal_stopped, stopped):
    if stopped == "before the program starts":
        portal_stopped()
    program, window = start()
    g = window.geometry()
    if stopped == "while it runs":
        portal_stopped()

    window.activate()
    xwayland.key("F12")
    box = wait_until(lambda: error_boxes(program, window), 30, "an error box")[0]
    assert_back_at(window, g)
    time.sleep(SETTLE)
    assert error_boxes(program, window) == [box]
    assert "_NET_WM_WINDOW_TYPE_DIALOG" in box.types()
    assert box.transient_for() == window.wid
    texts = program.error_texts()
    assert len(texts) == 1 and texts[0].strip(), texts
    assert files(folder) == set()
    assert not wayland.portal_pictures()

    box.key("Return")
    box.wait_hidden()
    time.sleep(SETTLE)
    assert error_boxes(program, window) == []
    assert len(program.error_texts()) == 1
    assert window.geometry() == g
    assert program.running()


# -- KDE alone ----------------------------------------------------------------------------------


@pytest.fixture
def no_pictures_folder(wayland):
    """~/Pictures gone for the test, as on a fresh account; back afterwards. The KDE portal
    writes only there, and without it answers as if the user had cancelled."""
    wayland.pictures.rmdir()
    yield
    wayland.pictures.mkdir()
    wayland.give(wayland.pictures)


@pytest.mark.parametrize("wayland", ["kde"], indirect=True)
def test_kde_without_a_pictures_folder_f12_shows_one_error_box_and_writes_nothing(
        wayland, start, xwayland, folder, no_pictures_folder):
    program, window = start()
    g = window.geometry()

    window.activate()
    xwayland.key("F12")
    box = wait_until(lambda: error_boxes(program, window), 30, "an error box")[0]
    assert_back_at(window, g)
    time.sleep(SETTLE)
    assert error_boxes(program, window) == [box]
    texts = program.error_texts()
    assert len(texts) == 1 and texts[0].startswith("Снимок экрана не сделан: "), texts
    assert files(folder) == set()
    assert not wayland.pictures.exists()
    assert not list(wayland.home.rglob("Screenshot*")), "the portal wrote a picture elsewhere"

    box.key("Return")
    box.wait_hidden()
    assert window.geometry() == g
    assert program.running()
