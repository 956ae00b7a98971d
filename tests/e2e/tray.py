"""The notification area as the tests see it, per build: Wine's own tray window; for the native
program our watcher on the session bus standing in for a panel, trayer's system tray (XEmbed), or
a real panel, xfce4-panel, which takes the program's StatusNotifierItem or, on a bus of its own,
its XEmbed icon. Each counts the icons shown and clicks the program's one; ``host`` is what runs
the area (None for Wine's), to stop, start or restart it."""

from __future__ import annotations

import time
from typing import Optional

import dbus

import pytest

from builds import BUILD, WINDOWS, not_on_sway
from trayhosts import ITEM, SessionBus, SniWatcher, Trayer, XfcePanel, embedded_windows
from xdisplay import Display, Window, wait_until

# The hosts the tray's tests run with, by name.
WINE = "wine"
SNI_WATCHER = "sni_watcher"
PANEL_SNI = "xfce4-panel-sni"
PANEL_XEMBED = "xfce4-panel-xembed"
# xfce4-panel is an X client, its XEmbed tray a place for X windows: on sway, where the program
# is a Wayland client, its tray is a status notifier host.
X_PANEL = not_on_sway("xfce4-panel is a panel of X displays")
# sway ignores set_minimized: a window the program maps to wait minimised (the no-tray rule, for a
# panel that is gone) is shown there and takes the focus, which the program takes for the user's
# return from the task list, and it leaves the tray. A test where the panel goes while the window
# is hidden behind the icon cannot apply.
SWAY_SHOWS_THE_MINIMISED = not_on_sway(
    "a panel that goes leaves the program to minimise its hidden window, which sway shows "
    "instead, with the focus: the window is back, out of the tray")
HOSTS = [WINE] if BUILD == WINDOWS else [SNI_WATCHER, pytest.param(PANEL_SNI, marks=X_PANEL),
                                          pytest.param(PANEL_XEMBED, marks=X_PANEL)]


class WineTray:
    """Wine's own tray, a small top-level window when no tray host runs."""

    ICON = (10, 10)  # inside the first icon
    CELL = 20  # Wine lays the icons out in a row, a 16 px icon and 2 px each side apiece

    def __init__(self, display: Display):
        self.display = display
        self.host = None  # Wine's own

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


class StatusNotifierTray:
    """A panel's side of StatusNotifierItem: our watcher (sni_watcher.py) that items register
    with, and the calls a panel makes on an item when it is clicked."""

    def __init__(self, bus: SessionBus):
        self.bus = bus
        self.host = SniWatcher(bus)

    def items(self) -> list[str]:
        """The registered items whose bus name is still there."""
        return [item for item in self.host.items()
                if self.bus.has_owner(item.partition("/")[0])]

    def icons(self) -> int:
        return len(self.items())

    def click(self, button: int = 1, repeat: int = 1) -> None:
        """What a panel does on a click: Activate for the left button, after handing over the
        focus it may give the window (ProvideXdgActivationToken, as Plasma's panel does on
        Wayland), ContextMenu for the right (an item without a menu may not know that call: it
        then does nothing). A click after the icon went (the first one of a double click brought
        the window back) goes nowhere, as on a panel."""
        items = self.items()
        assert len(items) == 1, f"one icon to click, not {items}"
        item = self.host.item(items[0])
        gone = ("org.freedesktop.DBus.Error.UnknownObject",
                "org.freedesktop.DBus.Error.ServiceUnknown",
                "org.freedesktop.DBus.Error.NameHasNoOwner")
        for click in range(repeat):
            if click and items[0] not in self.items():
                return
            try:
                if button == 1:
                    item.ProvideXdgActivationToken("token-of-the-tests", dbus_interface=ITEM)
                    item.Activate(0, 0, dbus_interface=ITEM)
                else:
                    item.ContextMenu(0, 0, dbus_interface=ITEM)
            except dbus.DBusException as error:
                name = error.get_dbus_name()
                if not (name in gone and click or
                        name == "org.freedesktop.DBus.Error.UnknownMethod" and button != 1):
                    raise
            time.sleep(0.1)


class SystemTray:
    """The freedesktop system tray (XEmbed) of trayer, where the icon of a program titled
    ``title`` docks as a window of its own."""

    def __init__(self, display: Display, title: str):
        self.display = display
        self.title = title
        self.host = Trayer(display)

    def _docked(self) -> list[dict]:
        return [icon for icon in embedded_windows(self.display, self.title)
                if icon["viewable"] and icon["parent"] != self.display.root.id]

    def icons(self) -> int:
        return len(self._docked())

    def click(self, button: int = 1, repeat: int = 1) -> None:
        docked = self._docked()
        assert len(docked) == 1, f"one icon to click, not {docked}"
        icon = docked[0]
        self.display.click(icon["x"] + icon["width"] // 2, icon["y"] + icon["height"] // 2,
                           button, repeat)


class PanelTray:
    """xfce4-panel's Status Tray, seen and clicked as a person does: the icons it draws, and the
    mouse on them. On the program's bus it shows the program's status notifier item; on a bus of
    its own (``bus`` None) the program finds no watcher and docks its XEmbed icon into it."""

    def __init__(self, display: Display, bus: Optional[SessionBus]):
        self.display = display
        self.items = bus is not None
        self.host = XfcePanel(display, bus)

    def icons(self) -> int:
        return len(self.host.icons())

    def click(self, button: int = 1, repeat: int = 1) -> None:
        [(x, y, width, height)] = wait_until(
            lambda: (lambda boxes: boxes if len(boxes) == 1 else None)(self.host.icons()), 30,
            "one icon in the panel to click")
        if self.items:
            # What the panel shows is the program's item (not an icon docked the other way).
            assert len(self.host.items()) == 1, f"items in the panel: {self.host.items()}"
        self.display.click(x + width // 2, y + height // 2, button, repeat)
        if button == 3 and self.items:
            # The panel answers a right click on an item without a menu with its own menu for
            # the tray, which holds the pointer: closed again with Escape, as a person would.
            wait_until(self.host.menus, 30, "the panel's menu")
            self.display.key("Escape")
            wait_until(lambda: not self.host.menus(), 30, "the panel's menu to close")


def to_tray(window: Window, tray) -> None:
    """Clicks Image4; returns once the window is hidden and the tray shows the program's icon."""
    from design import IMAGE4, centre  # the layouts, read only where a test clicks them
    window.click(*centre(IMAGE4))
    window.wait_hidden()
    wait_until(lambda: tray.icons() == 1, 30, "one icon in the tray")
