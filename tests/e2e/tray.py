"""The notification area as the tests see it, per build: Wine's own tray window, or a stand-in
panel on the session bus for the native program's StatusNotifierItem. Both count the icons
shown and click the program's one."""

from __future__ import annotations

import select
import subprocess
import time
from pathlib import Path

import dbus

from xdisplay import DEFAULT_TIMEOUT, Display, WaitTimeout, die_with_parent, stop_process

WATCHER = Path(__file__).resolve().parent / "tools/status_notifier_watcher.py"


class WineTray:
    """Wine's own tray, a small top-level window when no tray host runs."""

    ICON = (10, 10)  # inside the first icon
    CELL = 20  # Wine lays the icons out in a row, a 16 px icon and 2 px each side apiece

    def __init__(self, display: Display):
        self.display = display

    def icons(self) -> int:
        """Icons shown in Wine's tray window (0 when it is gone or unmapped)."""
        for window in self.display.find_windows("Wine System Tray"):
            if not window.viewable():
                continue
            try:
                picture = window.grab()
            except AssertionError:
                continue  # destroyed between the two looks
            # Columns holding anything but the background colour.
            used = (picture != picture[-1, -1]).any(axis=(0, 2)).nonzero()[0]
            if len(used):
                return int(used[-1]) // self.CELL + 1
        return 0

    def click(self, button: int = 1, repeat: int = 1) -> None:
        self.display.tray().click(*self.ICON, button=button, repeat=repeat)

    def close(self) -> None:
        pass


class StatusNotifierTray:
    """A panel's side of StatusNotifierItem: a watcher (tools/status_notifier_watcher.py, run
    as a process of its own and stopped by PID) that items register with, and the host's calls
    on the items, as a panel makes them on a click."""

    ITEM = "org.kde.StatusNotifierItem"

    def __init__(self, address: str):
        self.address = address
        self.bus = dbus.bus.BusConnection(address)
        self.proc = None
        self.start()

    def start(self) -> None:
        """Starts the watcher; returns once it owns its name."""
        self.proc = subprocess.Popen(["/usr/bin/python3", str(WATCHER)],
                                     env={"DBUS_SESSION_BUS_ADDRESS": self.address,
                                          "PATH": "/usr/bin:/bin"},
                                     stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                     start_new_session=True, preexec_fn=die_with_parent)
        if not select.select([self.proc.stdout], [], [], DEFAULT_TIMEOUT)[0]:
            raise WaitTimeout("the tray watcher did not start")
        line = self.proc.stdout.readline()
        if line != b"ready\n":
            raise RuntimeError(f"the tray watcher ended with {self.proc.wait()}")

    def stop(self) -> None:
        """Ends the watcher, as a panel that quits."""
        if self.proc is not None:
            stop_process(self.proc)
            self.proc.stdout.close()
            self.proc = None

    def restart(self) -> None:
        self.stop()
        self.start()

    def items(self) -> list[tuple[str, str]]:
        """(bus name, object path) of each registered item whose name is still on the bus."""
        if self.proc is None:
            return []
        watcher = self.bus.get_object("org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher")
        registered = watcher.Get("org.kde.StatusNotifierWatcher",
                                 "RegisteredStatusNotifierItems",
                                 dbus_interface=dbus.PROPERTIES_IFACE)
        found = []
        for item in registered:
            name, _, path = str(item).partition("/")
            if self.bus.name_has_owner(name):
                found.append((name, "/" + path))
        return found

    def icons(self) -> int:
        return len(self.items())

    def click(self, button: int = 1, repeat: int = 1) -> None:
        """What a panel does on a click: Activate for the left button, ContextMenu for the
        right (an item without a menu may not know that call: it then does nothing). A click
        after the icon went (the first one of a double click brought the window back) goes
        nowhere, as on a panel."""
        items = self.items()
        assert len(items) == 1, f"one icon to click, not {items}"
        item = self.bus.get_object(*items[0], introspect=False)
        gone = ("org.freedesktop.DBus.Error.UnknownObject",
                "org.freedesktop.DBus.Error.ServiceUnknown",
                "org.freedesktop.DBus.Error.NameHasNoOwner")
        for click in range(repeat):
            if click and items[0] not in self.items():
                return
            try:
                if button == 1:
                    item.Activate(0, 0, dbus_interface=self.ITEM)
                else:
                    item.ContextMenu(0, 0, dbus_interface=self.ITEM)
            except dbus.DBusException as error:
                name = error.get_dbus_name()
                if not (name in gone and click or
                        name == "org.freedesktop.DBus.Error.UnknownMethod" and button != 1):
                    raise
            time.sleep(0.1)

    def close(self) -> None:
        self.stop()
        self.bus.close()
