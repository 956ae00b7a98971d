"""A headless GNOME Shell desktop for the tests: gnome-shell with one virtual monitor of a known
size (rendered by Mesa's software renderer) and its Xwayland, the permission store, and the
desktop portal with the GNOME back end, whose Screenshot asks the shell for the picture and, the
first time, asks the user through the shell's dialog. Like every test desktop (wayland_desktop.py)
it runs as an unprivileged user on a session bus of its own; the shell also gets a system bus of
its own, empty, without which it ends at start-up on machines that have /run/systemd/seats.
"""

from __future__ import annotations

import contextlib
import math
import os
import pwd
import re
import xml.etree.ElementTree
from pathlib import Path
from typing import Iterator, Optional

import numpy

from wayland_desktop import LIBEXEC, WaylandDesktop

GNOME_BACKEND = "org.freedesktop.impl.portal.desktop.gnome"
PERMISSION_STORE = "org.freedesktop.impl.portal.PermissionStore"
PERMISSION_STORE_PATH = "/org/freedesktop/impl/portal/PermissionStore"
# The shell takes pictures for a few callers only, told by a name they own on the bus:
# gnome-screenshot's is one (the portal's back end another).
SCREENSHOT_CALLER = "org.gnome.Screenshot"
SHELL_PORTAL = "org.gnome.Shell.Portal"  # the shell's access dialogs
REQUESTS = "/org/freedesktop/portal/desktop/request"
# The top bar, which the shell redraws by itself: the clock each minute, the name of the program
# whose window has the focus, the remote desktop icon while (and a while after) ``press`` types
# through it. 32 px high at scale 1 in GNOME Shell 43; the rest of the screen is the background
# and the windows, exactly.
TOP_BAR = 32
# Where the portal's permission for screenshots is kept, for programs outside a sandbox (app id
# "").
SCREENSHOT_TABLE, SCREENSHOT_ID, HOST_APP = "screenshot", "screenshot", ""

REMOTE_DESKTOP = "org.gnome.Mutter.RemoteDesktop"
DISPLAY_CONFIG = "org.gnome.Mutter.DisplayConfig"
KEYSYMS = {"Tab": 0xFF09, "Return": 0xFF0D, "Escape": 0xFF1B, "Shift_L": 0xFFE1, "F12": 0xFFC9}


class RemoteKeyboard:
    """Keys pressed through one of mutter's remote desktop sessions."""

    INTERFACE = f"{REMOTE_DESKTOP}.Session"

    def __init__(self, session):
        self.session = session

    def press(self, *keys: str) -> None:
        for key in keys:
            for pressed in (True, False):
                self.session.NotifyKeyboardKeysym(KEYSYMS[key], pressed,
                                                  dbus_interface=self.INTERFACE)


class GnomeSession(WaylandDesktop):
    """GNOME Shell's session. The screenshot permission is granted at the start, as a user who
    has answered the shell's question once would have it; ``set_permission`` changes it. With a
    ``scale``, the monitor is shown at it once the shell is up (a fractional one through mutter's
    experimental scale-monitor-framebuffer, the way GNOME's settings offer it)."""

    NAME = "gnome"
    CURRENT_DESKTOP = "GNOME"

    def __init__(self, width: int = 1280, height: int = 800, timeout: float = 30,
                 scale: float = 1):
        self.scale = scale
        self.top_bar = math.ceil(TOP_BAR * scale)
        self.xauthority = ""
        self._connection = None
        super().__init__(width, height, timeout)

    def _desktop_env(self) -> dict[str, str]:
        return {"XAUTHORITY": self.xauthority, "XDG_SESSION_TYPE": "wayland"}

    def _start_desktop(self) -> None:
        system_bus = self._start_bus("system-bus", self.runtime / "system_bus_socket")
        self._start_service("dconf", [str(LIBEXEC / "dconf-service")], "ca.desrt.dconf")
        self._settings()
        self._start_service("permission-store", [str(LIBEXEC / "xdg-permission-store")],
                            PERMISSION_STORE)
        self.set_permission(["yes"])
        self._start_shell(system_bus)
        self._start_service("portal-gnome", [str(LIBEXEC / "xdg-desktop-portal-gnome")],
                            GNOME_BACKEND)
        self.start_portal()

    def _settings(self) -> None:
        """A known background; nothing that moves or shows up by itself (no animations, no
        notification banners, no blank screen when idle, no key repeat)."""
        background = self.background_file
        for schema, key, value in [
                ("org.gnome.desktop.background", "picture-uri", f"file://{background}"),
                ("org.gnome.desktop.background", "picture-uri-dark", f"file://{background}"),
                ("org.gnome.desktop.background", "picture-options", "stretched"),
                ("org.gnome.desktop.interface", "enable-animations", "false"),
                ("org.gnome.desktop.notifications", "show-banners", "false"),
                ("org.gnome.desktop.session", "idle-delay", "uint32 0"),
                ("org.gnome.desktop.screensaver", "lock-enabled", "false"),
                ("org.gnome.desktop.peripherals.keyboard", "repeat", "false"),
                ("org.gnome.mutter", "experimental-features",
                 "['scale-monitor-framebuffer']" if not float(self.scale).is_integer() else "[]")]:
            self.run("gsettings", "set", schema, key, value)

    def _start_shell(self, system_bus: str) -> None:
        env = {**self.env, "DBUS_SYSTEM_BUS_ADDRESS": system_bus}
        for name in ("WAYLAND_DISPLAY", "DISPLAY", "XAUTHORITY"):
            env.pop(name)
        self._spawn("gnome-shell", ["gnome-shell", "--headless", "--wayland",
                                    "--virtual-monitor", f"{self.width}x{self.height}"], env)

        def started() -> Optional[tuple[str, str]]:
            log = self.log("gnome-shell", tail=1 << 20)
            wayland = re.search(r"Using Wayland display name '([^']+)'", log)
            x11 = re.search(r"Using public X11 display (:\d+)", log)
            return "GNOME Shell started" in log and wayland and x11 and (wayland[1], x11[1])

        self.wayland_display, self.display = self._until("gnome-shell", started,
                                                         "GNOME Shell to start")
        self.xauthority = str(next(self.runtime.glob(".mutter-Xwaylandauth.*")))
        # Xwayland lets in only the user's clients: the tests, as root, look at the program's
        # windows and press keys there.
        self.run("xhost", f"+si:localuser:{pwd.getpwuid(os.getuid()).pw_name}")
        # It starts in the Overview.
        self.run("busctl", "--user", "set-property", "org.gnome.Shell", "/org/gnome/Shell",
                 "org.gnome.Shell", "OverviewActive", "b", "false")
        self._until("gnome-shell", lambda: self.run(
            "busctl", "--user", "get-property", "org.gnome.Shell", "/org/gnome/Shell",
            "org.gnome.Shell", "OverviewActive").strip() == "b false", "the Overview to close")
        if self.scale != 1:
            self._apply_scale()
        # Drawn a frame or more after that; the top bar at its height at the scale.
        self._until("gnome-shell", lambda: self._bare() and self._bar_drawn(),
                    "the background alone on the screen")

    def _apply_scale(self) -> None:
        """The one monitor at ``scale``, in its mode, as GNOME's display settings apply it."""
        config = self.bus.get_object(DISPLAY_CONFIG, "/org/gnome/Mutter/DisplayConfig")
        serial, monitors, _, _ = config.GetCurrentState(dbus_interface=DISPLAY_CONFIG)
        ((connector, *_), modes, _) = monitors[0]
        config.ApplyMonitorsConfig(serial, 1,  # for this session only
                                   [(0, 0, self.scale, 0, True, [(connector, modes[0][0], {})])],
                                   {}, dbus_interface=DISPLAY_CONFIG)

    def _bar_drawn(self) -> bool:
        """The top bar is drawn at the scale: its last rows are not the background."""
        screen = self.screen()
        rows = slice(self.top_bar - 1, self.top_bar)
        return bool((screen[rows] != self.background[rows]).any())

    # -- D-Bus as the tests' client -------------------------------------------------------------

    @property
    def bus(self):
        """The tests' own connection to the session's bus."""
        if self._connection is None:
            import dbus
            self._connection = dbus.bus.BusConnection(self.bus_address)
            self._connection.request_name(SCREENSHOT_CALLER)
        return self._connection

    def set_permission(self, value: Optional[list[str]]) -> None:
        """The screenshot permission of programs outside a sandbox: ["yes"], ["no"], or None
        for none given yet (the shell then asks)."""
        import dbus
        store = self.bus.get_object(PERMISSION_STORE, PERMISSION_STORE_PATH)
        if value is None:
            try:
                store.DeletePermission(SCREENSHOT_TABLE, SCREENSHOT_ID, HOST_APP,
                                       dbus_interface=PERMISSION_STORE)
            except dbus.DBusException as error:
                if error.get_dbus_name() != "org.freedesktop.portal.Error.NotFound":
                    raise
        else:
            store.SetPermission(SCREENSHOT_TABLE, True, SCREENSHOT_ID, HOST_APP,
                                dbus.Array(value, signature="s"),
                                dbus_interface=PERMISSION_STORE)

    def permission(self) -> Optional[list[str]]:
        """The screenshot permission as the store holds it; None when there is none."""
        import dbus
        store = self.bus.get_object(PERMISSION_STORE, PERMISSION_STORE_PATH)
        try:
            permissions, _ = store.Lookup(SCREENSHOT_TABLE, SCREENSHOT_ID,
                                          dbus_interface=PERMISSION_STORE)
        except dbus.DBusException as error:
            if error.get_dbus_name() == "org.freedesktop.portal.Error.NotFound":
                return None
            raise
        value = permissions.get(HOST_APP)
        return None if value is None else [str(v) for v in value]

    def access_dialogs(self) -> list[str]:
        """The object paths of the shell's access dialogs now open: each shown dialog answers
        on a request object of its own while it is up."""
        import dbus

        def children(path: str) -> list[str]:
            try:
                text = self.bus.get_object(SHELL_PORTAL, path).Introspect(
                    dbus_interface="org.freedesktop.DBus.Introspectable")
            except dbus.DBusException:
                return []
            node = xml.etree.ElementTree.fromstring(str(text))
            names = [child.get("name") for child in node.findall("node")]
            if not names and node.find("interface[@name='org.freedesktop.impl.portal.Request']") \
                    is not None:
                return [path]
            return [found for name in names for found in children(f"{path}/{name}")]

        return children(REQUESTS)

    def press(self, *keys: str) -> None:
        """Presses and releases keys ("Tab", "Return") as a keyboard of the desktop's own
        would: through a remote desktop session of mutter's, which works where X key presses
        do not reach (the shell's own dialogs)."""
        with self.keyboard() as keyboard:
            keyboard.press(*keys)

    @contextlib.contextmanager
    def keyboard(self, input_tool: Optional[Path] = None) -> Iterator["RemoteKeyboard"]:
        """A keyboard of mutter's remote desktop for as long as the block lasts (mutter's own: no
        input tool). Mutter makes its device at the first key, and a Wayland client hears only of
        keyboards the seat has when keys come: so the device is made at once (a Shift), before
        the program starts."""
        bus = self.bus
        path = bus.get_object(REMOTE_DESKTOP, "/org/gnome/Mutter/RemoteDesktop").CreateSession(
            dbus_interface=REMOTE_DESKTOP)
        keyboard = RemoteKeyboard(bus.get_object(REMOTE_DESKTOP, path))
        keyboard.session.Start(dbus_interface=keyboard.INTERFACE)
        try:
            keyboard.press("Shift_L")
            yield keyboard
        finally:
            keyboard.session.Stop(dbus_interface=keyboard.INTERFACE)

    # -- looking at it ----------------------------------------------------------------------

    def screen(self) -> numpy.ndarray:
        """The shell's own picture of the screen (what its screenshot tools save), without the
        pointer."""
        from PIL import Image
        path = self.tmp / "shell.png"
        try:
            success, _ = self.bus.get_object("org.gnome.Shell.Screenshot",
                                             "/org/gnome/Shell/Screenshot").Screenshot(
                False, False, str(path), dbus_interface="org.gnome.Shell.Screenshot")
            assert success, "the shell took no picture"
            with Image.open(path) as picture:
                return numpy.asarray(picture.convert("RGB"))
        finally:
            path.unlink(missing_ok=True)

    def differing(self, picture: numpy.ndarray, screen: numpy.ndarray) -> int:
        """Below the top bar only: the clock there changes by itself."""
        return super().differing(picture[self.top_bar:], screen[self.top_bar:])

    def portal_pictures(self) -> set[Path]:
        """Screenshot.png, Screenshot-1.png... in the user's picture folder or, with none, in
        the home folder."""
        return set(self.home.rglob("Screenshot*.png"))

    # -- stopping ---------------------------------------------------------------------------

    def _stop_order(self) -> list[str]:
        """The shell first, alone: ended with its Xwayland at once, it leaves Xwayland's lock
        files and sockets in /tmp."""
        rest = super()._stop_order()
        return ["gnome-shell", *(name for name in rest if name != "gnome-shell")] \
            if "gnome-shell" in rest else rest

    def close(self) -> None:
        if self._connection is not None:
            self._connection.close()
            self._connection = None
        super().close()
