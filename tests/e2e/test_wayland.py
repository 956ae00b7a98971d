"""The native build in a Wayland session: an X client there sees no screen, so F12 takes the
picture from the compositor where it offers its own copy (sway: wlr-screencopy), else from the
desktop portal. The module runs its own headless sessions, one desktop after the other: sway
(wayland.py; once more with a second output, and with scaled and turned outputs), GNOME Shell
(gnome.py; once more at 1.5) and KWin (kde.py; once more at 1.5), each with its Xwayland, the
portal and its back ends; the program runs as the session's user on the desktop's Xwayland
display, or in the tests of the compositor's own client with no X display at all. On a scaled
output X sees the logical size (on KWin, told to scale nothing, the output's own pixels), and the
shot still has the output's own pixels. What every desktop does the same is one test for all of
them; GNOME's question to the user and KDE's missing picture folder have their own."""

from __future__ import annotations

import math
from pathlib import Path
from typing import Iterator

import numpy
import pytest

from builds import linux_only
from design import DESIGN_TEXT_HEIGHT, MAIN_CLIENT, text_height
from gnome import GnomeSession
from kde import KdeSession
from program import (SETTLE, NativeProgram, assert_one_error_box, assert_still, bmp_size,
                     close_error_box, files, press_for_error_box, press_for_named_shot, rgb,
                     save_png, wait_for_file, wait_for_new_files)
from wayland import WaylandSession
from wayland_desktop import WaylandDesktop
from xdisplay import Display, wait_until

pytestmark = linux_only

LOCALE = "ru_RU.UTF-8"
DESKTOPS = {"sway": WaylandSession, "gnome": GnomeSession, "kde": KdeSession,
            # The primary monitor not at the origin: another output left of it.
            "sway, two outputs": lambda w, h: WaylandSession(w, h, left=(640, 480)),
            # Scaled outputs: X sees them at their logical size, the shot has their own pixels.
            "sway at 2": lambda w, h: WaylandSession(1920, 1080, scale=2),
            "sway at 1.5": lambda w, h: WaylandSession(1920, 1080, scale=1.5),
            "sway turned, at 2": lambda w, h: WaylandSession(1920, 1080, scale=2, transform=90),
            # Xwayland's monitor is 1088 wide where sway's output is 1092. A mode whose logical
            # size is whole both ways: grim's picture of one that is not (1366 × 768 at 1.25 is
            # 1092.8 × 614.4) is scaled back from the cut size, and no longer its own pixels.
            "sway at 1.25 beside 1.5": lambda w, h: WaylandSession(1365, 800, scale=1.25,
                                                                   right=(1920, 1080, 1.5))}
# The portal's picture of a scaled output: GNOME offers no direct copy.
DESKTOPS["gnome at 1.5"] = lambda w, h: GnomeSession(1920, 1080, scale=1.5)
# A whole scale: mutter lays its outputs out in their own pixels then, and tells clients scale 2.
DESKTOPS["gnome at 2"] = lambda w, h: GnomeSession(1920, 1080, scale=2)
# KWin tells its clients the fractional scale itself; X clients see the output's own pixels.
DESKTOPS["kde at 1.5"] = lambda w, h: KdeSession(1920, 1200, scale=1.5)
SCALED_SWAY = ("sway at 2", "sway at 1.5", "sway turned, at 2", "sway at 1.25 beside 1.5")
REFUSED = "Снимок экрана не сделан: рабочий стол отказал в снимке экрана."
UNANSWERED = "Снимок экрана не сделан: рабочий стол не ответил на запрос снимка за 30 с."


@pytest.fixture(scope="module", params=list(DESKTOPS))
def desktop(request) -> Iterator[WaylandDesktop]:
    with DESKTOPS[request.param](1280, 800) as session:
        yield session


def on(*names: str):
    """Runs a test on these desktops only. The others' cases are deselected (conftest.py)
    rather than parametrized apart, so that each desktop starts once for the whole module."""
    return pytest.mark.only_with(desktop=names)


@pytest.fixture(scope="module")
def xwayland(desktop: WaylandDesktop) -> Iterator[Display]:
    """The desktop's Xwayland (sway's starts on this first connection), with no key repeat, as
    the tests' own displays have it."""
    with Display(attach=desktop.display) as display:
        display.stop_key_repeat()
        yield display


@pytest.fixture(scope="module")
def installed(desktop: WaylandDesktop, exe: Path, locales: Path) -> tuple[Path, Path]:
    from locales import ensure_locale
    ensure_locale(locales, LOCALE)
    return desktop.install(exe, locales, LOCALE)


@pytest.fixture
def start_in_session(desktop, xwayland, installed, logs, folder):
    """Starts the program in the session, as its user, in ``folder``, as an X client of the
    session's Xwayland (what SNIMAR_BACKEND=x11 asks of it); returns it with its main window
    once shown. Stopped by PID at the end."""
    desktop.give(folder)
    started: list[NativeProgram] = []

    def start_program():
        exe, places = installed
        program = NativeProgram(exe, xwayland, folder, logs, places, locale=LOCALE,
                                env={**desktop.env, "SNIMAR_BACKEND": "x11"},
                                popen=desktop.as_user())
        started.append(program)
        return program, program.wait_for_window()

    yield start_program
    for program in reversed(started):
        program.stop()


def assert_shot_is_the_screen(desktop, picture, screen, artifacts) -> None:
    differing = desktop.differing(picture, screen)
    if differing:
        name = type(desktop).__name__
        save_png(picture, artifacts / f"test_wayland/{name}-shot.png")
        save_png(screen, artifacts / f"test_wayland/{name}-screen.png")
    assert differing == 0, "pixels of the shot differ from the desktop's own picture"


def assert_f12_writes_the_screen(desktop, start_in_session, folder, artifacts) -> None:
    """F12 in a program started now writes the screen as it was before its window came (the
    desktop's own picture), its window comes back, nothing is reported and no portal picture is
    left behind."""
    background = desktop.bare_screen()  # the program's window not there yet
    program, window = start_in_session()
    g = window.geometry()

    path = press_for_named_shot(window, folder, g, LOCALE, size=bmp_size(*desktop.pixels, 32))
    assert_shot_is_the_screen(desktop, rgb(path), background, artifacts)
    assert program.error_texts() == []
    assert desktop.portal_pictures() == set(), "the portal's picture was left behind"
    assert_still(folder, {path})
    assert program.running()


def press_for_one_report(program, window, geometry, folder, desktop, answer=None) -> str:
    """F12 brings one error box, transient for the main window, which is back at ``geometry``;
    nothing is written, no portal picture is left, and the box goes with Return. Its text.
    ``answer`` as for ``press_for_shot``."""
    box, _, _ = press_for_error_box(program, window, geometry, answer=answer)
    assert_one_error_box(program, window, box)
    texts = program.error_texts()
    assert len(texts) == 1 and texts[0].strip(), texts
    assert files(folder) == set()
    assert desktop.portal_pictures() == set()

    close_error_box(program, window, box)
    assert window.geometry() == geometry
    assert program.running()
    return texts[0]


# -- on every desktop ---------------------------------------------------------------------------


def test_a_key_held_down_reaches_the_x_clients_once(xwayland):
    """A key the tests press is not repeated, however late its release comes: a repeat after the
    shot would be another F12, another shot."""
    assert xwayland.presses_while_held("F12", SETTLE) == 1


# Not with two outputs: the portal pictures both.
@on("sway", "gnome", "kde", "gnome at 1.5", "kde at 1.5")
def test_the_session_portal_answers_with_the_screen(desktop, artifacts):
    """The session itself: what the program relies on, without the program."""
    screen = desktop.bare_screen()
    code, uri = desktop.portal_screenshot()
    pictures = desktop.portal_pictures()
    try:
        assert len(pictures) == 1, pictures
        (picture,) = pictures
        assert (code, uri) == (0, picture.as_uri())
        assert_shot_is_the_screen(desktop, rgb(picture), screen, artifacts)
    finally:
        for picture in pictures:
            picture.unlink()


def test_f12_writes_the_screen_without_the_window_and_leaves_no_portal_file(
        desktop, start_in_session, folder, artifacts):
    assert desktop.portal_pictures() == set()
    assert_f12_writes_the_screen(desktop, start_in_session, folder, artifacts)


@pytest.fixture
def portal_stopped(desktop):
    """The portal's frontend stopped for the test; started again afterwards."""
    yield desktop.stop_portal
    desktop.start_portal()


@on("gnome", "kde")
@pytest.mark.parametrize("stopped", ["before the program starts", "while it runs"])
def test_without_the_portal_f12_shows_one_error_box(desktop, start_in_session, folder,
                                                    portal_stopped, stopped):
    if stopped == "before the program starts":
        portal_stopped()
    program, window = start_in_session()
    g = window.geometry()
    if stopped == "while it runs":
        portal_stopped()
    press_for_one_report(program, window, g, folder, desktop)


# -- the program as the compositor's own client ------------------------------------------------


def client_height_on(screen, background) -> int:
    """The main window's client area on the screen, found as the black it is drawn on where the
    desktop's picture is not: its height in the screen's pixels."""
    black = (screen[..., :3] == 0).all(axis=2) & \
        (screen[..., :3] != background[..., :3]).any(axis=2)
    rows = numpy.flatnonzero(black.any(axis=1))
    return int(rows[-1] - rows[0] + 1)


@on("gnome", "gnome at 1.5", "gnome at 2", "kde", "kde at 1.5")
def test_the_desktop_takes_the_program_as_its_own_client_with_no_x_display(
        desktop, xwayland, installed, logs, folder, artifacts, tool):
    """With no X display at all the program is a client of the compositor itself, laid out at
    the monitor's scale, not a picture of scale 1 enlarged (framed by libdecor on GNOME; KWin
    would frame it itself, but the session has no decoration theme): F12 writes the desktop's
    own picture without the window, and the window comes back, again and again. Keys come from
    a keyboard of the desktop's own (mutter's remote desktop, KWin's fake input), which the seat
    has before the program starts."""
    background = desktop.bare_screen()
    with desktop.keyboard(tool("SNIMAR_WAYLAND_INPUT")) as keyboard, \
            own_client(desktop, xwayland, installed, logs, folder) as program:
        height = client_height_on(screen_with_window(desktop, background), background)
        text = text_height(height, MAIN_CLIENT[1])  # a height some layout has
        if desktop.scale == 1:
            assert text == DESIGN_TEXT_HEIGHT
        else:
            # Tahoma is taller than 13 × the scale at those sizes: a layout for the scale is
            # taller than the design enlarged.
            assert height > MAIN_CLIENT[1] * desktop.scale, (height, text)
        for shot in range(2):
            before = files(folder)
            keyboard.press("F12")
            (path,) = wait_for_new_files(folder, before)
            wait_for_file(path, size=bmp_size(*desktop.pixels, 32))
            assert_shot_is_the_screen(desktop, rgb(path), background, artifacts)
            screen_with_window(desktop, background, "the window back after the shot")
        assert program.error_texts() == []
        assert program.running()


def screen_with_window(desktop, background, what="the program's window on the screen"):
    """The desktop's picture once something is shown over ``background``."""
    def shown():
        screen = desktop.screen()
        return (screen,) if desktop.differing(screen, background) else None

    (screen,) = wait_until(shown, what=what)
    return screen


def own_client(desktop, xwayland, installed, logs, folder) -> NativeProgram:
    """The program started as the compositor's own client: nothing to fall back to."""
    desktop.give(folder)
    exe, places = installed
    return NativeProgram(exe, xwayland, folder, logs, places, locale=LOCALE,
                         env={**desktop.env, "DISPLAY": ""}, popen=desktop.as_user())


@pytest.fixture
def xft_dpi(xwayland):
    """Sets Xft.dpi on the desktop's Xwayland for the test; the resources come back after."""
    original = xwayland.resources()
    yield xwayland.set_xft_dpi
    xwayland.set_resources(original)


@on("kde", "kde at 1.5")
def test_kwin_shows_the_window_as_the_program_draws_it_at_the_scale(
        desktop, xwayland, installed, logs, folder, start_in_session, xft_dpi, artifacts):
    """KWin tells its own client the fractional scale, and the window is laid out for it and
    shown crisp: pixel for pixel, in the same place, what the X build draws for the same dpi on
    KWin's Xwayland, which (told to scale nothing) shows X windows in the output's own pixels.
    A window drawn at 1 and enlarged by KWin would be blurred and differ all over; a layout for
    another scale would differ in size."""
    background = desktop.bare_screen()
    with own_client(desktop, xwayland, installed, logs, folder) as program:
        native = screen_with_window(desktop, background)
        assert program.error_texts() == []
    # The window is black where it draws nothing, which the background is nowhere near it.
    rows, columns = numpy.nonzero((native != background).any(axis=2))
    x, y = int(columns.min()), int(rows.min())
    box = (x, y, int(columns.max()) + 1 - x, int(rows.max()) + 1 - y)
    assert box[2] >= MAIN_CLIENT[0] * desktop.scale and \
        box[3] >= MAIN_CLIENT[1] * desktop.scale, box

    desktop.bare_screen()
    xft_dpi(round(96 * desktop.scale))
    _, window = start_in_session()
    g = window.geometry()
    # Through a viewport the window's sides are whole units of the surface, each whole pixels at
    # the scale: up to a pixel or two more than the client area, on the right and at the bottom,
    # drawn in its black.
    spare = math.ceil(desktop.scale) - 1
    assert (g.x, g.y) == box[:2], "the X build's window lies elsewhere"
    assert 0 <= box[2] - g.width <= spare and 0 <= box[3] - g.height <= spare, (box, g)
    strip = numpy.concatenate([native[y:y + box[3], x + g.width:x + box[2]].reshape(-1, 3),
                               native[y + g.height:y + box[3], x:x + box[2]].reshape(-1, 3)])
    assert (strip == 0).all(), "the window's spare pixels are not its black"
    inside = (slice(g.y, g.y + g.height), slice(g.x, g.x + g.width))

    def drawn_alike():
        screen = desktop.screen()
        expected = screen.copy()  # the X window's box alone is compared
        expected[inside] = native[inside]
        return (screen,) if desktop.differing(screen, expected) == 0 else None

    try:
        wait_until(drawn_alike, 10, "the X build's window drawn as the Wayland client's")
    except AssertionError:
        name = f"test_wayland/{type(desktop).__name__}-{desktop.scale}"
        save_png(native, artifacts / f"{name}-wayland-client.png")
        save_png(desktop.screen(), artifacts / f"{name}-x-client.png")
        raise


# -- sway: the compositor's own copy ---------------------------------------------------------


@on("sway", "sway, two outputs", *SCALED_SWAY)
@pytest.mark.parametrize("portal", ["running", "stopped"])
def test_sway_f12_writes_the_compositors_copy_of_the_output_with_or_without_the_portal(
        desktop, start_in_session, folder, artifacts, request, portal):
    """sway copies its output itself: the shot is grim's picture of the primary monitor's output
    pixel for pixel, in the output's own pixels at every scale and turned as it is turned, and
    needs no portal at all."""
    if portal == "stopped":
        request.getfixturevalue("portal_stopped")()
    assert_f12_writes_the_screen(desktop, start_in_session, folder, artifacts)


# -- GNOME: the screenshot permission, and the shell's question when there is none ------------
# The session grants the permission at its start, as a user who once allowed it has it: the
# tests above run so.


@pytest.fixture
def permission(desktop: GnomeSession):
    """Sets the screenshot permission for the test; afterwards a dialog a failed test left open
    is answered (it would hold the keyboard) and the permission is granted again."""
    yield desktop.set_permission
    if desktop.access_dialogs():
        desktop.press("Escape")
        wait_until(lambda: not desktop.access_dialogs(), 30, "the shell's dialog to close")
    desktop.set_permission(["yes"])


def the_programs_dialog(desktop: GnomeSession, program) -> str:
    """Waits for the shell's dialog and checks that it asks about the program's request (the
    program names its requests snimar_<pid>_<n>)."""
    (dialog,) = wait_until(desktop.access_dialogs, 30, "the shell's dialog")
    assert dialog.rpartition("/")[2].startswith(f"snimar_{program.proc.pid}_"), dialog
    return dialog


@on("gnome")
def test_gnome_asks_first_and_f12_writes_the_screen_once_allowed(
        desktop, permission, start_in_session, folder, artifacts):
    permission(None)
    background = desktop.bare_screen()
    program, window = start_in_session()
    g = window.geometry()

    def allow():
        the_programs_dialog(desktop, program)
        desktop.press("Tab", "Return")  # from Deny, which has the focus, to Allow

    path = press_for_named_shot(window, folder, g, LOCALE, size=bmp_size(*desktop.pixels, 32),
                                answer=allow)
    assert_shot_is_the_screen(desktop, rgb(path), background, artifacts)
    assert program.error_texts() == []
    assert desktop.portal_pictures() == set()
    assert desktop.access_dialogs() == []
    assert desktop.permission() == ["yes"], "the answer is kept"
    assert_still(folder, {path})


@on("gnome")
@pytest.mark.parametrize("given, keys", [(["no"], ()), (None, ("Return",))],
                         ids=["denied before", "denied in the dialog"])
def test_gnome_refusing_shows_one_error_box(desktop, permission, start_in_session, folder,
                                            given, keys):
    permission(given)
    program, window = start_in_session()
    g = window.geometry()

    def deny():
        if keys:
            the_programs_dialog(desktop, program)
            desktop.press(*keys)  # Deny has the focus

    assert press_for_one_report(program, window, g, folder, desktop, deny) == REFUSED
    assert desktop.permission() == ["no"]


@on("gnome")
def test_gnome_question_unanswered_is_one_error_after_30_s_and_a_late_yes_writes_nothing(
        desktop, permission, start_in_session, folder):
    """The shell's question waits for a person with no time limit; the program waits 30 s, then
    withdraws its request and says so. The dialog stays up (holding the keyboard) until
    answered, and a yes after that writes no picture anywhere."""
    permission(None)
    program, window = start_in_session()
    g = window.geometry()

    def wait_then_allow():
        the_programs_dialog(desktop, program)

        def unanswered():
            assert files(folder) == set(), "the question was answered: a shot was written"

        program.wait_for_error_texts(60, "the program to give up", unanswered)
        assert program.error_texts() == [UNANSWERED]
        assert desktop.access_dialogs() != [], "the shell's dialog closed with the request"
        desktop.press("Tab", "Return")
        wait_until(lambda: not desktop.access_dialogs(), 30, "the shell's dialog to close")

    assert press_for_one_report(program, window, g, folder, desktop,
                                wait_then_allow) == UNANSWERED


# -- KDE: no picture folder --------------------------------------------------------------------


@pytest.fixture
def no_pictures_folder(desktop: KdeSession):
    """~/Pictures gone for the test, as on a fresh account; back afterwards. The KDE portal
    writes only there, and without it answers as if the user had cancelled."""
    desktop.pictures.rmdir()
    yield
    desktop.pictures.mkdir()
    desktop.give(desktop.pictures)


@on("kde")
def test_kde_without_a_pictures_folder_f12_shows_one_error_box_and_writes_nothing(
        desktop, no_pictures_folder, start_in_session, folder):
    program, window = start_in_session()
    g = window.geometry()
    text = press_for_one_report(program, window, g, folder, desktop)
    assert text.startswith("Снимок экрана не сделан: "), text
    assert not desktop.pictures.exists()
    assert not list(desktop.home.rglob("Screenshot*")), "the portal wrote a picture elsewhere"
