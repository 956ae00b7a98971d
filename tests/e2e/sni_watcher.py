#!/usr/bin/python3
"""A status notifier watcher and host of our own, for tests without a desktop: what a panel
runs, minus the panel. Start it on a session bus, for instance

    dbus-run-session -- /usr/bin/python3 tests/e2e/sni_watcher.py

It owns org.kde.StatusNotifierWatcher at /StatusNotifierWatcher, takes items' registrations,
drops an item when its bus name goes, and reads each new item's properties as a host does. It
prints "ready" once it owns the name, then a line per event:

    registered <service><path> <title>
    unregistered <service><path>
    unreadable <service><path> <error>

Tests read the same through the bus (RegisteredStatusNotifierItems) and call the items
themselves. It exits 1 when another watcher holds the name.
"""

from __future__ import annotations

import os
import signal
import sys

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

WATCHER = "org.kde.StatusNotifierWatcher"
ITEM = "org.kde.StatusNotifierItem"
PROPERTIES = "org.freedesktop.DBus.Properties"


def say(*words: object) -> None:
    print(*words, flush=True)


class Watcher(dbus.service.Object):
    def __init__(self, bus: dbus.Bus):
        super().__init__(bus, "/StatusNotifierWatcher")
        self.bus = bus
        self.items: list[str] = []
        self.watches: dict[str, object] = {}
        self.hosts: set[str] = set()

    # -- the watcher ------------------------------------------------------------------------

    @dbus.service.method(WATCHER, in_signature="s", out_signature="", sender_keyword="sender")
    def RegisterStatusNotifierItem(self, service: str, sender: str) -> None:
        # Items name either their bus name (the object at /StatusNotifierItem) or their path.
        if service.startswith("/"):
            name, path = sender, service
        else:
            name, path = service, "/StatusNotifierItem"
        item = name + path
        if item in self.items:
            return
        self.items.append(item)
        self.watches[item] = self.bus.watch_name_owner(
            name, lambda owner, item=item: owner or self.drop(item))
        self.StatusNotifierItemRegistered(item)
        self.read(item, name, path)

    @dbus.service.method(WATCHER, in_signature="s", out_signature="", sender_keyword="sender")
    def RegisterStatusNotifierHost(self, service: str, sender: str) -> None:
        self.hosts.add(service)
        self.StatusNotifierHostRegistered()

    @dbus.service.signal(WATCHER, signature="s")
    def StatusNotifierItemRegistered(self, item: str) -> None:
        pass

    @dbus.service.signal(WATCHER, signature="s")
    def StatusNotifierItemUnregistered(self, item: str) -> None:
        pass

    @dbus.service.signal(WATCHER, signature="")
    def StatusNotifierHostRegistered(self) -> None:
        pass

    def drop(self, item: str) -> None:
        if item not in self.items:
            return
        self.items.remove(item)
        self.watches.pop(item).cancel()
        self.StatusNotifierItemUnregistered(item)
        say("unregistered", item)

    def state(self) -> dict:
        return {
            "RegisteredStatusNotifierItems": dbus.Array(self.items, signature="s"),
            "IsStatusNotifierHostRegistered": dbus.Boolean(bool(self.hosts)),
            "ProtocolVersion": dbus.Int32(0),
        }

    @dbus.service.method(PROPERTIES, in_signature="ss", out_signature="v")
    def Get(self, interface: str, name: str):
        return self.state()[name]

    @dbus.service.method(PROPERTIES, in_signature="s", out_signature="a{sv}")
    def GetAll(self, interface: str):
        return self.state()

    # -- the host ---------------------------------------------------------------------------

    def read(self, item: str, name: str, path: str) -> None:
        """Reads the new item's properties, as a panel does before it shows the item."""
        def done(properties):
            say("registered", item, str(properties.get("Title", "")))

        def failed(error):
            say("unreadable", item, error.get_dbus_name())

        proxy = self.bus.get_object(name, path, introspect=False)
        proxy.GetAll(ITEM, dbus_interface=PROPERTIES, reply_handler=done, error_handler=failed)


def main() -> int:
    DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    watcher = Watcher(bus)
    reply = bus.request_name(WATCHER, dbus.bus.NAME_FLAG_DO_NOT_QUEUE)
    if reply not in (dbus.bus.REQUEST_NAME_REPLY_PRIMARY_OWNER,
                     dbus.bus.REQUEST_NAME_REPLY_ALREADY_OWNER):
        say("another watcher runs")
        return 1
    # The host part: panels register themselves, and items may wait for a host.
    host = f"org.kde.StatusNotifierHost-{os.getpid()}"
    bus.request_name(host, dbus.bus.NAME_FLAG_DO_NOT_QUEUE)
    watcher.hosts.add(host)

    loop = GLib.MainLoop()
    GLib.unix_signal_add(GLib.PRIORITY_HIGH, signal.SIGTERM, loop.quit)
    GLib.unix_signal_add(GLib.PRIORITY_HIGH, signal.SIGINT, loop.quit)
    say("ready")
    loop.run()
    return 0


if __name__ == "__main__":
    sys.exit(main())
