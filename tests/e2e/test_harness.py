"""Checks of the harness itself: the Wine server lookup (with stand-ins, no Wine), complete
files, a display of its own and the server its name leads to, keys that do not repeat, clicks that
make no double click, the dpi setting of each build, a native program and a tray icon (with
stand-ins), and Wine's own Notepad driven like the program."""

from __future__ import annotations

import fcntl
import os
import subprocess
import sys
import threading
import time
from pathlib import Path
from typing import Optional

import psutil
import pytest
import Xlib.X

from builds import windows_only
from program import SETTLE, TITLE, NativeProgram, wait_for_file
from tray import StatusNotifierTray
from wineprefix import server_dirs, server_pid
from xdisplay import Display, WaitTimeout, connect, wait_until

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


@windows_only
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


@windows_only
def test_a_process_in_the_server_dir_without_the_lock_is_no_server(server_dir):
    tmp, prefix, folder = server_dir
    with subprocess.Popen(["sleep", "600"], cwd=folder) as idle:
        try:
            assert server_pid(prefix, tmp) is None
        finally:
            idle.kill()


@windows_only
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


def lock_holder(number: str) -> Optional[int]:
    """The PID an X server wrote into the display number's lock (it links the lock in whole),
    or None without a lock."""
    try:
        return int(Path(f"/tmp/.X{number}-lock").read_text().strip("\0 \n"))
    except FileNotFoundError:
        return None


def socket_identity(number: str) -> Optional[tuple[int, int]]:
    """The display number's socket file as (inode, change time): no later file has both."""
    try:
        status = os.stat(f"/tmp/.X11-unix/X{number}")
    except FileNotFoundError:
        return None
    return status.st_ino, status.st_ctime_ns


def test_a_display_of_its_own_has_the_asked_depth_and_ends_by_pid():
    with Display(800, 600, 16) as display:
        number = display.name.lstrip(":")
        # By PID and start time: a process that takes one of the PIDs afterwards is not these.
        processes = [psutil.Process(pid) for pid in display.pids]
        server = processes[0]
        socket = socket_identity(number)
        assert socket is not None
        connection = connect(display.name)
        screen = connection.screen()
        assert (screen.width_in_pixels, screen.height_in_pixels, screen.root_depth) == \
            (800, 600, 16)
        connection.close()
    assert not [process for process in processes if process.is_running()]
    # Ended in order, it took its socket (and any lock) with it. The number is free again, and
    # another server on the machine may hold it by now: its files are not these.
    assert socket_identity(number) != socket
    assert lock_holder(number) != server.pid


def test_the_harness_talks_to_the_server_the_program_does_when_the_socket_file_leads_elsewhere():
    """A display whose socket file leads to another server, as when a server in another network
    namespace has taken the file of its number: the harness still talks to the server that the
    program, xdotool and the X tools (libxcb: the abstract name first) reach by that name."""
    with Display(640, 480) as display, Display(800, 600) as other:
        file = Path(f"/tmp/.X11-unix/X{display.name.lstrip(':')}")
        taken = file.with_name(f"{file.name}.taken")
        # A second name for the other server's own file, moved over this display's file.
        os.link(f"/tmp/.X11-unix/X{other.name.lstrip(':')}", taken)
        os.replace(taken, file)
        connection = connect(display.name)
        try:
            screen = connection.screen()
            assert (screen.width_in_pixels, screen.height_in_pixels) == (640, 480)
        finally:
            connection.close()
        assert b"dimensions:    640x480 pixels" in display.tool("xdpyinfo")


def test_a_key_held_down_reaches_the_clients_once(display):
    """However late xdotool's release of a key comes (a loaded machine), the key is not repeated:
    each repeat would reach the program as another press."""
    assert display.presses_while_held("F12", SETTLE) == 1


def test_clicks_one_after_another_at_one_spot_are_no_double_click(display):
    """A second press soon after the first and near it is the second half of a double click,
    which clicks nothing: however quickly the steps between two clicks ran, each is a click of
    its own. The times are the server's stamps on the presses, as a program sees them."""
    connection = connect(display.name)
    root = connection.screen().root
    grabbed = root.grab_pointer(False, Xlib.X.ButtonPressMask, Xlib.X.GrabModeAsync,
                                Xlib.X.GrabModeAsync, Xlib.X.NONE, Xlib.X.NONE,
                                Xlib.X.CurrentTime)
    try:
        assert grabbed == Xlib.X.GrabSuccess, f"the pointer is grabbed elsewhere ({grabbed})"
        for x, y in [(40, 40), (40, 40), (42, 38)]:
            display.click(x, y)
        # Every press reached this connection before the answer to a request made after them.
        connection.sync()
        presses = []
        while connection.pending_events():
            event = connection.next_event()
            if event.type == Xlib.X.ButtonPress:
                presses.append(event.time)
    finally:
        connection.ungrab_pointer(Xlib.X.CurrentTime)
        connection.close()
    assert len(presses) == 3
    assert all(later - earlier > 500 for earlier, later in zip(presses, presses[1:])), presses


@windows_only
def test_the_log_pixels_are_set_and_removed(prefix):
    original = prefix.log_pixels()
    try:
        prefix.set_log_pixels(144)
        assert prefix.log_pixels() == 144
        prefix.set_log_pixels(None)
        assert prefix.log_pixels() is None
    finally:
        prefix.set_log_pixels(original)
    assert prefix.log_pixels() == original


def test_xft_dpi_is_set_and_removed_among_the_other_resources(display):
    original = display.resources()
    try:
        display.set_resources(None)
        assert display.xft_dpi() is None
        display.set_xft_dpi(144)
        assert display.resources() == b"Xft.dpi:\t144\n"
        display.set_resources(b"Xcursor.size:\t24\nXft.dpi:\t120\nXft.antialias:\t1\n")
        assert display.xft_dpi() == 120
        display.set_xft_dpi(144)
        assert display.xft_dpi() == 144
        display.set_xft_dpi(None)
        assert display.resources() == b"Xcursor.size:\t24\nXft.antialias:\t1\n"
    finally:
        display.set_resources(original)
    assert display.resources() == original


# A stand-in for the native program: one top-level window titled like it, with its PID, and
# one error line on stderr among others. It finds its display as the program does.
NATIVE_STAND_IN = f"""#!/usr/bin/python3
import os, sys, time
sys.path.insert(0, {str(Path(__file__).resolve().parent)!r})
import Xlib.X, Xlib.Xatom
from xdisplay import connect
x = connect(os.environ["DISPLAY"])
window = x.screen().root.create_window(0, 0, 200, 100, 0, x.screen().root_depth,
                                       Xlib.X.InputOutput, background_pixel=0)
utf8 = x.intern_atom("UTF8_STRING")
window.change_property(x.intern_atom("_NET_WM_NAME"), utf8, 8, sys.argv[1].encode())
window.change_property(x.intern_atom("_NET_WM_PID"), Xlib.Xatom.CARDINAL, 32, [os.getpid()])
window.map()
x.sync()
print("noise", file=sys.stderr)
print("Снимарь: " + sys.argv[2], file=sys.stderr, flush=True)
while True:
    time.sleep(1)
"""


def test_a_native_program_has_the_windows_of_its_pid_its_locale_and_ends_by_pid(
        display, logs, locales, tmp_path):
    script = tmp_path / "stand-in"
    script.write_text(NATIVE_STAND_IN)
    script.chmod(0o755)
    first = NativeProgram(script, display, tmp_path, logs, locales, args=(TITLE, "Ошибка один"),
                          locale="en_US.UTF-8")
    second = NativeProgram(script, display, tmp_path, logs, locales, args=(TITLE, "два"))
    process = psutil.Process(first.proc.pid)  # by start time too: its PID may be taken again
    try:
        window = first.wait_for_window()
        other = second.wait_for_window()
        assert window != other
        assert first.windows() == [window]
        assert second.windows(TITLE) == [other]
        environ = psutil.Process(first.pids()[0]).environ()
        assert (environ["LC_ALL"], environ["LANG"], environ["DISPLAY"]) == \
            ("en_US.UTF-8", "en_US.UTF-8", display.name)
        assert (Path(environ["LOCPATH"]) / "en_US.UTF-8/LC_CTYPE").exists()
        wait_until(first.error_texts, 10, "the stand-in's error line")
        assert first.error_texts() == ["Ошибка один"]
    finally:
        first.stop()
        second.stop()
    assert first.pids() == [] and not process.is_running()
    wait_until(lambda: not window.exists(), 10, "the stand-in's window to go")
    wait_until(lambda: second.windows() == [], 10, "the other stand-in's window to go")


# A stand-in tray icon: an item under its own name, registered with the watcher, that prints
# each call a panel makes.
ITEM_STAND_IN = """
import os, sys
import dbus, dbus.mainloop.glib, dbus.service
from gi.repository import GLib

class Item(dbus.service.Object):
    @dbus.service.method("org.kde.StatusNotifierItem", in_signature="s")
    def ProvideXdgActivationToken(self, token):
        pass

    @dbus.service.method("org.kde.StatusNotifierItem", in_signature="ii")
    def Activate(self, x, y):
        print("Activate", flush=True)

dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
bus = dbus.SessionBus()
item = Item(bus, "/StatusNotifierItem")
name = dbus.service.BusName(f"org.kde.StatusNotifierItem-{os.getpid()}-1", bus)
bus.get_object("org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher") \
    .RegisterStatusNotifierItem(name.get_name(), dbus_interface="org.kde.StatusNotifierWatcher")
print("registered", flush=True)
GLib.MainLoop().run()
"""


def test_the_stand_in_panel_shows_an_item_until_its_name_goes_and_passes_clicks_on(bus):
    panel = StatusNotifierTray(bus)
    try:
        assert panel.icons() == 0
        with subprocess.Popen(["/usr/bin/python3", "-c", ITEM_STAND_IN],
                              env=dict(os.environ, **bus.env), stdout=subprocess.PIPE) as item:
            try:
                assert item.stdout.readline() == b"registered\n"
                assert panel.icons() == 1
                panel.click(repeat=2)
                panel.click(button=3)  # no such call: nothing happens
                assert [item.stdout.readline() for _ in range(2)] == [b"Activate\n"] * 2
            finally:
                item.kill()
        wait_until(lambda: panel.icons() == 0, 10, "the item to leave the panel")
        panel.host.restart()
        assert panel.icons() == 0
    finally:
        watcher = psutil.Process(panel.host.proc.pid)  # by start time too, as above
        panel.host.close()
    assert not watcher.is_running()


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


@windows_only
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


@windows_only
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
