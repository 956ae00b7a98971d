"""Fixtures of the end-to-end tests: one display with openbox for the whole run, with one Wine
prefix and a warm server for the Windows build or a session bus for the native one, and the
program started in a fresh folder per test. With SNIMAR_DESKTOP=sway the native program runs on
sway without Xwayland instead, as a Wayland client of sway's session and its user, on that
session's bus (sway_display.py).

Inside tests/e2e/session.py they use the session's display, prefix and bus, which it exported
(SNIMAR_DISPLAY, SNIMAR_WINEPREFIX, SNIMAR_DBUS); without them they start their own and stop them
at the end. CTest runs each module without the session's display and bus, so that modules run side
by side, and with SNIMAR_PRIVATE_PREFIX: a Wine server has one desktop, on one display, so each
module then runs in a copy of the prefix of its own (of SNIMAR_WINEPREFIX_TEMPLATE, the session's
copy that no server runs in, when there is one).
"""

from __future__ import annotations

import contextlib
import fcntl
import os
import shutil
import stat
import subprocess
import tempfile
from pathlib import Path
from typing import Iterator, Optional

import pytest

from builds import BUILD, DESKTOP, SWAY, WINDOWS
from program import NativeProgram, Program, WineProgram
from tray import (PANEL_SNI, SNI_WATCHER, WINE, PanelTray, StatusNotifierTray,
                  WineTray)
from trayhosts import SessionBus
from wineprefix import WinePrefix
from xdisplay import Display, Screen, WaitTimeout, wait_until

TOP = Path(__file__).resolve().parents[2]


def pytest_configure(config) -> None:
    config.addinivalue_line("markers", "only_with(**values): runs a test for the fixture "
                            "parameters named only, e.g. only_with(desktop=('gnome',))")


def pytest_collection_modifyitems(config, items) -> None:
    """Deselects the cases ``only_with`` excludes. Pytest orders a module's cases so that a
    module-scoped parametrized fixture is set up once per value, by the value's index: a test
    parametrized apart would number the values its own way and start the same one again."""
    kept, dropped = [], []
    for item in items:
        marker = item.get_closest_marker("only_with")
        params = getattr(getattr(item, "callspec", None), "params", {})
        excluded = marker and any(name in params and params[name] not in allowed
                                  for name, allowed in marker.kwargs.items())
        (dropped if excluded else kept).append(item)
    if dropped:
        config.hook.pytest_deselected(items=dropped)
        items[:] = kept


@pytest.fixture(scope="session")
def display(request) -> Iterator[Screen]:
    """The tests' display: an X one (the session's, or one of the run's own), or with
    SNIMAR_DESKTOP=sway a sway of the run's own without Xwayland, where the native program is
    a Wayland client (sway_display.py)."""
    if DESKTOP == SWAY:
        from sway_display import SwayDisplay
        input_tool = request.getfixturevalue("tool")("SNIMAR_WAYLAND_INPUT")
        with SwayDisplay(input_tool, close_on_alt_f4=True) as sway:
            yield sway
        return
    with Display(attach=os.environ.get("SNIMAR_DISPLAY"),
                 close_on_alt_f4=BUILD != WINDOWS) as display:
        yield display


@pytest.fixture(scope="session")
def prefix(display: Display) -> Iterator[WinePrefix]:
    shared = WinePrefix(Path(os.environ.get("SNIMAR_WINEPREFIX", TOP / "build/wineprefix")),
                        os.environ.get("SNIMAR_LOCPATH"))
    shared.path.parent.mkdir(parents=True, exist_ok=True)
    # Modules started together create a missing prefix once, one after the other.
    with open(shared.path.parent / f".{shared.path.name}.lock", "w") as creating:
        fcntl.flock(creating, fcntl.LOCK_EX)
        shared.ensure_created()
    if os.environ.get("SNIMAR_PRIVATE_PREFIX"):
        template = os.environ.get("SNIMAR_WINEPREFIX_TEMPLATE")
        with private_prefix(WinePrefix(Path(template), shared.locales) if template
                            else shared) as prefix:
            prefix.start_server(display)
            yield prefix
            prefix.kill_server()
        return
    before = shared.server_pid()
    shared.start_server(display)
    yield shared
    # Inside a session the session ends its server; alone, a server begun during the run
    # (tests may restart it) ends with it, and one found running is left.
    if "SNIMAR_WINEPREFIX" not in os.environ and shared.server_pid() not in (None, before):
        shared.kill_server()


@contextlib.contextmanager
def private_prefix(template: WinePrefix) -> Iterator[WinePrefix]:
    """A copy of ``template`` for one run, removed afterwards: its own server, so its own
    desktop on the run's display and its own dpi setting, beside runs in other copies. Copying
    a created prefix takes under a second where creating one takes twelve; the copy shares the
    template's locales."""
    folder = Path(tempfile.mkdtemp(prefix=f"{template.path.name}-", dir=template.path.parent))
    try:
        copy = folder / "prefix"
        subprocess.run(["cp", "-a", "--reflink=auto", str(template.path), str(copy)], check=True)
        # The template's desktop record names its server, and Debian's Wine names the /tmp
        # folder of the server's socket in the prefix: the copy starts its own of both.
        for stale in (WinePrefix.RECORD, "wineserver"):
            (copy / stale).unlink(missing_ok=True)
        yield WinePrefix(copy, template.locales)
    finally:
        # The server's own folder goes too, once the server has ended.
        named = copy / "wineserver"
        name = named.read_text().strip() if named.is_file() else ""
        if name.startswith("wine-") and "/" not in name:
            shutil.rmtree(Path("/tmp") / name, ignore_errors=True)
        shutil.rmtree(folder, ignore_errors=True)


@pytest.fixture(scope="session")
def locales() -> Path:
    """The generated locales the native program gets as LOCPATH (scripts/run's folder)."""
    return Path(os.environ.get("SNIMAR_LOCPATH") or TOP / "build/locales")


@pytest.fixture(scope="session")
def bus(request) -> Iterator[SessionBus]:
    """The session bus of the native program: the session's, or one of the run's own; on sway
    the bus of sway's session."""
    attach = os.environ.get("SNIMAR_DBUS")
    if DESKTOP == SWAY:
        attach = request.getfixturevalue("display").session.bus_address
    with SessionBus(attach=attach) as session_bus:
        yield session_bus


@pytest.fixture(scope="session")
def exe() -> Path:
    if not os.environ.get("SNIMAR_EXE"):
        pytest.skip("SNIMAR_EXE is not set: run through ctest")
    return Path(os.environ["SNIMAR_EXE"])


@pytest.fixture(scope="session")
def tool():
    """The path of a helper tool of the build, from its SNIMAR_* variable; a skip without it."""
    def path(variable: str) -> Path:
        if not os.environ.get(variable):
            pytest.skip(f"{variable} is not set: run through ctest")
        return Path(os.environ[variable])

    return path


@pytest.fixture(scope="session")
def artifacts() -> Path:
    return Path(os.environ.get("SNIMAR_ARTIFACTS") or
                Path(tempfile.gettempdir()) / "snimar-e2e-artifacts")


@pytest.fixture(scope="session")
def logs() -> Iterator[Path]:
    with tempfile.TemporaryDirectory(prefix="snimar-logs-") as folder:
        yield Path(folder)


@pytest.fixture
def folder() -> Iterator[Path]:
    """A fresh working folder for the program."""
    path = Path(tempfile.mkdtemp(prefix="snimar-cwd-"))
    yield path
    shutil.rmtree(path)


@pytest.fixture
def launch(request, display: Display, logs: Path, folder: Path):
    """Starts a program of the build under test (default the one under test, in ``folder``):
    a Windows one under Wine, or a native one; each is stopped by PID when the test ends."""
    started: list[Program] = []
    if BUILD == WINDOWS:
        prefix = request.getfixturevalue("prefix")
    else:
        places = request.getfixturevalue("locales")
        bus_env = request.getfixturevalue("bus").env

    def start(exe, cwd: Optional[Path] = None, on: Optional[Display] = None,
              env: Optional[dict[str, str]] = None, **options) -> Program:
        if BUILD == WINDOWS:
            program = WineProgram(exe, on or display, prefix, cwd or folder, logs, env=env,
                                  **options)
        else:
            program = NativeProgram(exe, on or display, cwd or folder, logs, places,
                                    env={**bus_env, **(env or {})}, **options)
        started.append(program)
        return program

    yield start
    for program in reversed(started):
        program.stop()


@pytest.fixture
def start(launch, exe: Path):
    """Starts the program under test; returns it with its main window once shown."""
    def start_program(**options):
        program = launch(exe, **options)
        return program, program.wait_for_window()

    return start_program


@pytest.fixture
def dpi(request, display: Display) -> Iterator:
    """Sets the dpi programs started next see (None: the default); the original setting comes
    back afterwards. Wine takes it from the prefix's LogPixels, a native program from Xft.dpi
    in the root window's X resources, or on sway from the output's scale (dpi / 96)."""
    if BUILD == WINDOWS:
        prefix = request.getfixturevalue("prefix")
        original = prefix.log_pixels()
        yield prefix.set_log_pixels
        prefix.set_log_pixels(original)
    elif DESKTOP == SWAY:
        # A Wayland program takes its scale from the output: 96 dpi is 1.
        scale = display.scale
        yield lambda dpi: display.set_scale((dpi or 96) / 96)
        display.set_scale(scale)
    else:
        original = display.resources()
        yield display.set_xft_dpi
        display.set_resources(original)


@pytest.fixture
def tray(request, display: Display) -> Iterator:
    """The notification area the program's icon goes to: Wine's tray window, or for the native
    program a stand-in panel on its session bus, unless a test is parametrized (indirectly)
    with another host of tray.HOSTS."""
    host = getattr(request, "param", WINE if BUILD == WINDOWS else SNI_WATCHER)
    if host == WINE:
        area = WineTray(display)
    elif host == SNI_WATCHER:
        area = StatusNotifierTray(request.getfixturevalue("bus"))
    else:
        area = PanelTray(display, request.getfixturevalue("bus") if host == PANEL_SNI else None)
    yield area
    if area.host is not None:
        area.host.close()


@pytest.fixture
def no_windows_left(display: Display) -> None:
    """Gives windows of programs ended before the time to go. Only a help: a test that needs an
    empty screen compares with a grab taken afterwards, so a window that stays does no harm."""
    try:
        wait_until(lambda: not [w for w in display.clients() if w.viewable()], 30,
                   "windows of earlier programs to go")
    except WaitTimeout:
        pass


class UrlRecorder:
    """An ``xdg-open`` stand-in first on the program's PATH: Wine, and the native build, hand
    addresses to it, and it only writes each call's arguments as a line. ``give`` makes its
    record the program's (``Screen.give``: a program of another user, as on sway, writes it)."""

    def __init__(self, folder: Path, give):
        folder.chmod(0o755)
        self.log = folder / "opened.txt"
        self.log.touch()
        give(self.log)
        script = folder / "xdg-open"
        script.write_text(f'#!/bin/sh\nprintf "%s\\n" "$*" >> "{self.log}"\n')
        script.chmod(script.stat().st_mode | stat.S_IXUSR | stat.S_IXGRP | stat.S_IXOTH)
        self.env = {"PATH": f"{folder}:{os.environ.get('PATH', '/usr/bin:/bin')}"}

    def lines(self) -> list[str]:
        try:
            return self.log.read_text(errors="replace").splitlines()
        except FileNotFoundError:
            return []


@pytest.fixture
def urls(display: Screen) -> Iterator[UrlRecorder]:
    with tempfile.TemporaryDirectory(prefix="snimar-bin-") as folder:
        yield UrlRecorder(Path(folder), display.give)

