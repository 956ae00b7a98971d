"""Checks of the harness itself: the Wine server lookup (with stand-ins, no Wine), complete
files, a display of its own, the dpi setting, and Wine's own Notepad driven like the program."""

from __future__ import annotations

import fcntl
import os
import subprocess
import sys
import threading
import time
from pathlib import Path

import psutil
import pytest
import Xlib.display

from program import wait_for_file
from wineprefix import server_dirs, server_pid
from xdisplay import Display, WaitTimeout, wait_until

# A stand-in server: takes the lock as wineserver does (fcntl), then works in the given folder.
STAND_IN = """
import fcntl, os, sys, time
lock = open(sys.argv[1], "w")
fcntl.lockf(lock, fcntl.LOCK_EX | fcntl.LOCK_NB)
os.chdir(sys.argv[2])
print("locked", flush=True)
time.sleep(600)
"""


@pytest.fixture(params=["debian", "upstream"])
def server_dir(request, tmp_path) -> tuple[Path, Path, Path]:
    """(tmp root, prefix, server dir) as Debian's Wine (a random folder named in the prefix)
    or upstream Wine (/tmp/.wine-<uid>) lays them out."""
    prefix = tmp_path / "prefix"
    prefix.mkdir()
    if request.param == "debian":
        (prefix / "wineserver").write_text("wine-Ab12Cd")
    folder = server_dirs(prefix, tmp_path)[0]
    folder.mkdir(parents=True)
    (folder / "lock").touch()
    return tmp_path, prefix, folder


@pytest.mark.parametrize("works_in", ["server dir", "prefix", "elsewhere"])
def test_the_server_is_found_by_its_lock_wherever_it_works(server_dir, works_in):
    tmp, prefix, folder = server_dir
    cwd = {"server dir": folder, "prefix": prefix, "elsewhere": Path("/")}[works_in]
    assert server_pid(prefix, tmp) is None
    with subprocess.Popen([sys.executable, "-c", STAND_IN, str(folder / "lock"), str(cwd)],
                          stdout=subprocess.PIPE) as server:
        try:
            assert server.stdout.readline() == b"locked\n"
            assert server_pid(prefix, tmp) == server.pid
        finally:
            server.kill()
    assert server_pid(prefix, tmp) is None


def test_a_process_in_the_server_dir_without_the_lock_is_no_server(server_dir):
    tmp, prefix, folder = server_dir
    with subprocess.Popen(["sleep", "600"], cwd=folder) as idle:
        try:
            assert server_pid(prefix, tmp) is None
        finally:
            idle.kill()


def test_the_lookup_does_not_take_the_lock_itself(server_dir):
    tmp, prefix, folder = server_dir
    server_pid(prefix, tmp)
    with open(folder / "lock", "w") as lock:
        fcntl.lockf(lock, fcntl.LOCK_EX | fcntl.LOCK_NB)  # would fail if the lookup held it


def test_wait_for_file_returns_once_a_file_written_in_pieces_is_complete(tmp_path):
    path = tmp_path / "shot.bmp"

    def write_slowly():
        with open(path, "wb") as handle:
            for _ in range(4):
                handle.write(b"\0" * 1000)
                handle.flush()
                time.sleep(0.1)

    writer = threading.Thread(target=write_slowly)
    writer.start()
    try:
        assert wait_for_file(path, timeout=10) == 4000
        assert wait_for_file(path, 4000, timeout=10) == 4000
    finally:
        writer.join()
    with pytest.raises(WaitTimeout):
        wait_for_file(path, 5000, timeout=0.3)


def test_a_display_of_its_own_has_the_asked_depth_and_ends_by_pid():
    with Display(800, 600, 16) as display:
        number = display.name.lstrip(":")
        pids = display.pids
        connection = Xlib.display.Display(display.name)
        screen = connection.screen()
        assert (screen.width_in_pixels, screen.height_in_pixels, screen.root_depth) == \
            (800, 600, 16)
        connection.close()
    assert not [pid for pid in pids if psutil.pid_exists(pid)]
    assert not os.path.exists(f"/tmp/.X{number}-lock")


def test_the_dpi_is_set_and_removed(prefix):
    original = prefix.log_pixels()
    try:
        prefix.set_log_pixels(144)
        assert prefix.log_pixels() == 144
        prefix.set_log_pixels(None)
        assert prefix.log_pixels() is None
    finally:
        prefix.set_log_pixels(original)
    assert prefix.log_pixels() == original


# Notepad's titles as Wine's translations give them: they prove the locale reached the program.
NOTEPAD = {
    "ru_RU.UTF-8": ("(без заголовка) - Блокнот", "Блокнот"),
    "en_US.UTF-8": ("Untitled - Notepad", "Notepad"),
}


@pytest.fixture
def notepad(launch, prefix):
    # Started by path, as the program under test is: "wine notepad" would go through start.exe
    # and the shell's ShellExecuteEx, which now and then fails on a busy machine.
    exe = prefix.path / "drive_c/windows/system32/notepad.exe"
    return lambda locale: launch(exe, locale=locale)


@pytest.mark.parametrize("locale", NOTEPAD)
def test_finds_types_into_and_closes_notepad(notepad, display, locale):
    title, prompt_title = NOTEPAD[locale]
    program = notepad(locale)
    window = program.wait_for_window(title)
    g = window.geometry()
    assert g.viewable
    assert g.width > 100
    assert g.x + g.width <= display.width
    window.type_text("x")
    window.key("alt+F4")
    # Notepad asks to save only if the letter arrived.
    prompt = program.wait_for_window(prompt_title)
    prompt.key("Tab", "space")  # Yes, No, Cancel: Tab moves to "No"
    assert program.wait_exit() == 0
    wait_until(lambda: not program.pids(), 10, "Notepad's processes to end")


def test_tells_apart_two_programs_with_the_same_title(notepad):
    title = NOTEPAD["en_US.UTF-8"][0]
    first, second = notepad("en_US.UTF-8"), notepad("en_US.UTF-8")
    first_window = first.wait_for_window(title)
    second_window = second.wait_for_window(title)
    assert first_window != second_window
    second_window.activate()  # the newest takes the focus once shown: let it, first
    assert first.windows() == [first_window]

    first_window.key("alt+F4")
    assert first.wait_exit() == 0
    assert second.running()
    assert second.windows() == [second_window]
