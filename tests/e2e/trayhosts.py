"""What hosts a tray icon on a Linux desktop, started for the tests and stopped by PID: a private
session bus (dbus-daemon), our status notifier watcher on it (sni_watcher.py), and trayer, a
system tray of the older XEmbed kind."""

from __future__ import annotations

import subprocess
import tempfile
from pathlib import Path
from typing import Optional

import dbus
import Xlib.error
import Xlib.X

from xdisplay import Display, die_with_parent, stop_process, wait_until

HERE = Path(__file__).resolve().parent
WATCHER = "org.kde.StatusNotifierWatcher"
ITEM = "org.kde.StatusNotifierItem"
PROPERTIES = "org.freedesktop.DBus.Properties"


# Nothing is started by D-Bus activation (no service folders): every process on the bus is ours,
# with a PID, a service stopped on purpose stays stopped, and no installed one (a real desktop
# portal) stands in for a test's own.
BUS_CONFIG = """<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>{listen}</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
"""


class SessionBus:
    """A dbus-daemon of its own, as a desktop session has; ``env`` points programs at it. With
    ``attach`` (an address) it uses a bus somebody else runs, and stops nothing."""

    def __init__(self, attach: Optional[str] = None):
        self.proc = None
        if attach:
            self.address = attach
            self.connection = dbus.bus.BusConnection(attach)
            return
        self.config = tempfile.NamedTemporaryFile("w", prefix="snimar-bus-", suffix=".conf")
        self.config.write(BUS_CONFIG.format(listen="unix:tmpdir=/tmp"))
        self.config.flush()
        self.proc = subprocess.Popen(
            ["dbus-daemon", f"--config-file={self.config.name}", "--nofork", "--nopidfile",
             "--print-address=1"],
            stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
            start_new_session=True, preexec_fn=die_with_parent)
        try:
            # It prints the address once it accepts connections.
            self.address = self.proc.stdout.readline().decode().strip()
            if not self.address:
                raise RuntimeError(f"dbus-daemon ended with {self.proc.wait()}")
            self.connection = dbus.bus.BusConnection(self.address)
        except BaseException:
            stop_process(self.proc)
            self.config.close()
            raise

    def close(self) -> None:
        self.connection.close()
        if self.proc is not None:
            stop_process(self.proc)
            self.proc.stdout.close()
            self.config.close()

    def __enter__(self) -> "SessionBus":
        return self

    def __exit__(self, *exc) -> None:
        self.close()

    @property
    def env(self) -> dict[str, str]:
        return {"DBUS_SESSION_BUS_ADDRESS": self.address}

    def has_owner(self, name: str) -> bool:
        return bool(self.connection.name_has_owner(name))

    def names(self, prefix: str) -> list[str]:
        return sorted(n for n in self.connection.list_names() if str(n).startswith(prefix))


class SniWatcher:
    """Our watcher on a bus, which tells what items it holds; ``restart`` is a panel restarting."""

    def __init__(self, bus: SessionBus):
        self.bus = bus
        self.proc: Optional[subprocess.Popen] = None
        self.start()

    def start(self) -> None:
        assert self.proc is None
        self.proc = subprocess.Popen(
            ["/usr/bin/python3", str(HERE / "sni_watcher.py")],
            env={"PATH": "/usr/bin:/bin", **self.bus.env}, stdin=subprocess.DEVNULL,
            stdout=subprocess.DEVNULL, start_new_session=True, preexec_fn=die_with_parent)
        wait_until(lambda: self.proc.poll() is not None or self.bus.has_owner(WATCHER), 30,
                   "the watcher to take its name")
        assert self.proc.poll() is None, f"the watcher ended with {self.proc.returncode}"

    def stop(self) -> None:
        if self.proc is not None:
            stop_process(self.proc)
            self.proc = None
        wait_until(lambda: not self.bus.has_owner(WATCHER), 30, "the watcher's name to go")

    def restart(self) -> None:
        self.stop()
        self.start()

    def items(self) -> list[str]:
        """The registered items, "<bus name>/StatusNotifierItem" each; [] without a watcher."""
        try:
            proxy = self.bus.connection.get_object(WATCHER, "/StatusNotifierWatcher",
                                                   introspect=False)
            return [str(i) for i in proxy.Get(WATCHER, "RegisteredStatusNotifierItems",
                                              dbus_interface=PROPERTIES)]
        except dbus.DBusException:
            return []

    def wait_items(self, count: int, what: str = "") -> list[str]:
        items = wait_until(lambda: (lambda i: i if len(i) == count else None)(self.items())
                           if count else not self.items(), 30,
                           what or f"{count} registered item(s)")
        return items if count else []

    def item(self, item: str):
        """The item's object, to read its properties and click it as a panel does."""
        name, _, path = item.partition("/")
        return self.bus.connection.get_object(name, "/" + path, introspect=False)


class Trayer:
    """trayer on the display (it needs a window manager: Display starts openbox)."""

    def __init__(self, display: Display):
        self.display = display
        self.proc: Optional[subprocess.Popen] = None
        self.start()

    def owner(self) -> int:
        selection = self.display.atom(f"_NET_SYSTEM_TRAY_S{self.display.x.get_default_screen()}")
        owner = self.display.x.get_selection_owner(selection)
        return int(getattr(owner, "id", owner) or 0)

    def start(self) -> None:
        assert self.proc is None
        self.proc = subprocess.Popen(
            ["trayer", "--edge", "top", "--align", "left", "--widthtype", "request",
             "--height", "32", "--SetDockType", "true", "--SetPartialStrut", "false"],
            env=self.display.env(), stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL, start_new_session=True, preexec_fn=die_with_parent)
        wait_until(lambda: self.proc.poll() is not None or self.owner(), 30,
                   "trayer to own the tray selection")
        assert self.proc.poll() is None, f"trayer ended with {self.proc.returncode}"

    def stop(self) -> None:
        if self.proc is not None:
            stop_process(self.proc)
            self.proc = None
        wait_until(lambda: not self.owner(), 30, "the tray selection to be free")


def embedded_windows(display: Display, title: str) -> list[dict]:
    """Every window titled ``title`` that carries _XEMBED_INFO, wherever it is in the tree: its
    id, parent, whether it is viewable, its size and place on the root."""
    found = []
    info = display.atom("_XEMBED_INFO")
    name = display.atom("_NET_WM_NAME")

    def walk(window, parent):
        try:
            children = window.query_tree().children
        except Xlib.error.XError:
            return
        for child in children:
            try:
                has_info = child.get_full_property(info, Xlib.X.AnyPropertyType) is not None
                label = child.get_full_property(name, Xlib.X.AnyPropertyType)
                if has_info and label is not None and label.value.decode() == title:
                    geometry = child.get_geometry()
                    place = display.root.translate_coords(child, 0, 0)
                    found.append({
                        "id": child.id, "parent": window.id,
                        "viewable": child.get_attributes().map_state == Xlib.X.IsViewable,
                        "width": geometry.width, "height": geometry.height,
                        "x": place.x, "y": place.y})
            except Xlib.error.XError:
                continue  # gone meanwhile
            walk(child, window)

    walk(display.root, None)
    return found
