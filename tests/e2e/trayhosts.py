"""What hosts a tray icon on a Linux desktop, started for the tests and stopped by PID: a private
session bus (dbus-daemon), our status notifier watcher on it (sni_watcher.py), trayer, a system
tray of the older XEmbed kind, and a real panel that hosts both kinds, xfce4-panel."""

from __future__ import annotations

import subprocess
import tempfile
from pathlib import Path
from typing import Optional

import dbus
import numpy
import psutil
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


class Watcher:
    """Whoever holds the status notifier watcher's name on a bus, seen from outside: the items it
    holds, and each item's object, to read and click as a panel does."""

    def __init__(self, bus: SessionBus):
        self.bus = bus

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


class SniWatcher(Watcher):
    """Our watcher on a bus, which tells what items it holds; ``restart`` is a panel restarting."""

    def __init__(self, bus: SessionBus):
        super().__init__(bus)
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

    def close(self) -> None:
        self.stop()


def tray_owner(display: Display) -> int:
    """The window that holds the display's XEmbed system tray selection, 0 when none does."""
    selection = display.atom(f"_NET_SYSTEM_TRAY_S{display.x.get_default_screen()}")
    owner = display.x.get_selection_owner(selection)
    return int(getattr(owner, "id", owner) or 0)


class Trayer:
    """trayer on the display (it needs a window manager: Display starts openbox)."""

    def __init__(self, display: Display):
        self.display = display
        self.proc: Optional[subprocess.Popen] = None
        self.start()

    def start(self) -> None:
        assert self.proc is None
        self.proc = subprocess.Popen(
            ["trayer", "--edge", "top", "--align", "left", "--widthtype", "request",
             "--height", "32", "--SetDockType", "true", "--SetPartialStrut", "false"],
            env=self.display.env(), stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL, start_new_session=True, preexec_fn=die_with_parent)
        wait_until(lambda: self.proc.poll() is not None or tray_owner(self.display), 30,
                   "trayer to own the tray selection")
        assert self.proc.poll() is None, f"trayer ended with {self.proc.returncode}"

    def stop(self) -> None:
        if self.proc is not None:
            stop_process(self.proc)
            self.proc = None
        wait_until(lambda: not tray_owner(self.display), 30, "the tray selection to be free")

    def close(self) -> None:
        self.stop()


# One panel across the top of the screen holding the Status Tray plugin alone, on a plain
# background of one colour, so that whatever else the panel shows is an icon.
PANEL_BACKGROUND = (255, 0, 255)
ICON_GAP = 4  # columns of background that part two icons; an icon's own gaps are narrower
PANEL_CONFIG = """<?xml version="1.0" encoding="UTF-8"?>
<channel name="xfce4-panel" version="1.0">
  <property name="configver" type="int" value="2"/>
  <property name="panels" type="array">
    <value type="int" value="1"/>
    <property name="panel-1" type="empty">
      <property name="position" type="string" value="p=6;x=0;y=0"/>
      <property name="length" type="uint" value="100"/>
      <property name="position-locked" type="bool" value="true"/>
      <property name="size" type="uint" value="32"/>
      <property name="background-style" type="uint" value="1"/>
      <property name="background-rgba" type="array">
        {background}
      </property>
      <property name="plugin-ids" type="array">
        <value type="int" value="1"/>
      </property>
    </property>
  </property>
  <property name="plugins" type="empty">
    <property name="plugin-1" type="string" value="systray"/>
  </property>
</channel>
"""
XFCONFD = "/usr/lib/x86_64-linux-gnu/xfce4/xfconf/xfconfd"
XFCONF = "org.xfce.Xfconf"


class XfcePanel(Watcher):
    """xfce4-panel with its Status Tray plugin, which hosts both kinds of icon: it is the
    status notifier watcher and host of the panel's session bus, and the display's XEmbed system
    tray. The panel runs the plugin in a wrapper process of its own. Its settings come from an
    xfconfd started here, on the same bus, from a folder of its own: nothing is started by D-Bus
    activation on our buses, and with no settings the panel would ask whether to set up its
    default panels. Without ``bus`` it gets a bus of its own, where no program's item can find
    its watcher: programs then dock into its system tray."""

    def __init__(self, display: Display, bus: Optional[SessionBus] = None):
        self.display = display
        self.own_bus = bus is None
        super().__init__(bus or SessionBus())
        self.proc: Optional[subprocess.Popen] = None
        self.plugins: list[psutil.Process] = []
        self.xfconfd: Optional[subprocess.Popen] = None
        self.home = tempfile.TemporaryDirectory(prefix="snimar-xfce-")
        home = Path(self.home.name)
        self.log = open(home / "panel.log", "wb")
        try:
            channel = home / "config/xfce4/xfconf/xfce-perchannel-xml/xfce4-panel.xml"
            channel.parent.mkdir(parents=True)
            rgba = [*(c / 255 for c in PANEL_BACKGROUND), 1.0]
            channel.write_text(PANEL_CONFIG.format(background="".join(
                f'<value type="double" value="{c}"/>' for c in rgba)))
            # Its own home and folders: nothing is read from or written to the user's. No
            # accessibility bus, no dconf, no gvfs: none of them runs here.
            self.env = {
                "PATH": "/usr/bin:/bin", "DISPLAY": display.name, **self.bus.env,
                "HOME": str(home), "XDG_CONFIG_HOME": str(home / "config"),
                "XDG_DATA_HOME": str(home / "data"), "XDG_CACHE_HOME": str(home / "cache"),
                "NO_AT_BRIDGE": "1", "GSETTINGS_BACKEND": "memory", "GIO_USE_VFS": "local"}
            self.xfconfd = subprocess.Popen(
                [XFCONFD], env=self.env, stdin=subprocess.DEVNULL, stdout=self.log,
                stderr=subprocess.STDOUT, start_new_session=True, preexec_fn=die_with_parent)
            wait_until(lambda: self.xfconfd.poll() is not None or self.bus.has_owner(XFCONF),
                       30, "xfconfd to take its name")
            assert self.xfconfd.poll() is None, f"xfconfd ended with {self.xfconfd.returncode}"
            self.start()
        except BaseException:
            self.close()
            raise

    def start(self) -> None:
        assert self.proc is None
        self.proc = subprocess.Popen(
            ["xfce4-panel"], env=self.env, stdin=subprocess.DEVNULL, stdout=self.log,
            stderr=subprocess.STDOUT, start_new_session=True, preexec_fn=die_with_parent)
        # The plugin takes both once it is loaded.
        wait_until(lambda: self.proc.poll() is not None or
                   self.bus.has_owner(WATCHER) and tray_owner(self.display), 30,
                   "xfce4-panel's tray to take the watcher's name and the tray selection")
        assert self.proc.poll() is None, f"xfce4-panel ended with {self.proc.returncode}"
        self.plugins = psutil.Process(self.proc.pid).children(recursive=True)

    def stop(self) -> None:
        if self.proc is not None:
            plugins = {p.pid: p for p in self.plugins}
            try:
                plugins.update((p.pid, p) for p in psutil.Process(self.proc.pid).children(True))
            except psutil.NoSuchProcess:
                pass
            stop_process(self.proc)
            self.proc = None
            # A plugin's wrapper leaves by itself soon after the panel; one that stays is ended.
            for plugin in plugins.values():
                stop_pid(plugin)
            self.plugins = []
        wait_until(lambda: not self.bus.has_owner(WATCHER) and not tray_owner(self.display), 30,
                   "the panel's watcher name and tray selection to be free")

    def restart(self) -> None:
        self.stop()
        self.start()

    def close(self) -> None:
        try:
            self.stop()
        finally:
            if self.xfconfd is not None:
                stop_process(self.xfconfd)
            self.log.close()
            if self.own_bus:
                self.bus.close()
            self.home.cleanup()

    def window(self):
        """The panel's own top-level window, once mapped."""
        for window in self.display.find_windows():
            if window.pid == self.proc.pid and window.viewable() and \
                    "_NET_WM_WINDOW_TYPE_DOCK" in window.types():
                return window
        return None

    def menus(self) -> list:
        """The panel's menus on the screen (the panel's own and its plugin's)."""
        pids = {self.proc.pid, *(p.pid for p in self.plugins)}
        return [window for window in self.display.popups(lambda pid: pid in pids)
                if "_NET_WM_WINDOW_TYPE_POPUP_MENU" in window.types()]

    def icons(self) -> list[tuple[int, int, int, int]]:
        """Where the panel shows icons, on the root: (x, y, width, height) of each run of
        columns that differ from its background, left to right."""
        window = self.window()
        if window is None:
            return []
        g = window.geometry()
        if g is None:
            return []
        picture = self.display.grab(g.x, g.y, g.width, g.height)
        used = (picture != numpy.array(PANEL_BACKGROUND, dtype=picture.dtype)).any(axis=2)
        columns = used.any(axis=0).nonzero()[0]
        boxes = []
        for run in numpy.split(columns, numpy.nonzero(numpy.diff(columns) > ICON_GAP)[0] + 1):
            if len(run):
                rows = used[:, run[0]:run[-1] + 1].any(axis=1).nonzero()[0]
                boxes.append((g.x + int(run[0]), g.y + int(rows[0]),
                              int(run[-1] - run[0]) + 1, int(rows[-1] - rows[0]) + 1))
        return boxes


def stop_pid(process: psutil.Process, grace: float = 10.0) -> None:
    """Waits ``grace`` seconds for a process that is not our child to end, then ends it by its
    PID (psutil checks that the PID still names the same process)."""
    try:
        process.wait(grace)
        return
    except psutil.TimeoutExpired:
        pass
    try:
        process.terminate()
        process.wait(grace)
    except psutil.TimeoutExpired:
        process.kill()
        process.wait(grace)
    except psutil.NoSuchProcess:
        pass  # ended meanwhile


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
