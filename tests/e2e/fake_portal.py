#!/usr/bin/python3
"""A screenshot portal of our own, for tests without a Wayland desktop: it owns
org.freedesktop.portal.Desktop on the session bus and answers
org.freedesktop.portal.Screenshot.Screenshot as the desktop's portal does, on the request path
made of the caller's unique name and its handle_token.

    fake_portal.py ANSWER FOLDER [PICTURE]

ANSWER: "ok" copies PICTURE (any file) into FOLDER as a new file and answers 0 with its file://
URI; "cancel" answers 1, "deny" answers 2, "silent" never answers. Answers that try the
program's trust in the file, each 0 with a URI:
  "fifo"    a new FIFO in FOLDER;
  "linked"  PICTURE copied into FOLDER/real/, named through the link FOLDER/link -> real;
  "sparse"  a new sparse file of 2 GiB in FOLDER;
  "uri"     PICTURE itself, taken as the URI (file:///dev/zero).
"noreply" fails the call itself as the bus does when its time is up
(org.freedesktop.DBus.Error.NoReply); "hang" never answers the call itself. It prints "ready" once it owns the name, then a line per
call:

    screenshot <request path> interactive=<True|False> token=<handle_token>
"""

from __future__ import annotations

import os
import shutil
import signal
import sys
import urllib.parse
from pathlib import Path

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

PORTAL = "org.freedesktop.portal.Desktop"
PATH = "/org/freedesktop/portal/desktop"
REQUEST = "org.freedesktop.portal.Request"


def say(*words: object) -> None:
    print(*words, flush=True)


class NoReply(dbus.DBusException):
    _dbus_error_name = "org.freedesktop.DBus.Error.NoReply"


class Request(dbus.service.Object):
    @dbus.service.signal(REQUEST, signature="ua{sv}")
    def Response(self, response, results):
        pass

    @dbus.service.method(REQUEST, in_signature="", out_signature="")
    def Close(self):
        say("closed", self.__dbus_object_path__)


class Portal(dbus.service.Object):
    def __init__(self, bus: dbus.Bus, answer: str, folder: Path, picture: str | None):
        super().__init__(bus, PATH)
        self.bus, self.answer, self.folder, self.picture = bus, answer, folder, picture
        self.calls = 0

    @dbus.service.method("org.freedesktop.portal.Screenshot", in_signature="sa{sv}",
                         out_signature="o", sender_keyword="sender",
                         async_callbacks=("reply", "error"))
    def Screenshot(self, parent: str, options, sender: str, reply, error):
        token = str(options.get("handle_token", "t"))
        path = f"{PATH}/request/{sender[1:].replace('.', '_')}/{token}"
        say("screenshot", path, f"interactive={bool(options.get('interactive', False))}",
            f"token={token}")
        if self.answer == "noreply":
            error(NoReply("Method call timed out"))
            return
        if self.answer == "hang":
            return  # the call itself never answered
        request = Request(self.bus, path)
        GLib.idle_add(self.respond, request)
        reply(dbus.ObjectPath(path))

    def respond(self, request: Request) -> bool:
        self.calls += 1
        # A name that needs escaping in a URI, as the user's picture folder may.
        shot = self.folder / f"Снимок экрана {self.calls}.png"
        if self.answer in ("ok", "fifo", "linked", "sparse", "uri"):
            if self.answer == "ok":
                shutil.copyfile(self.picture, shot)
            elif self.answer == "fifo":
                os.mkfifo(shot)
            elif self.answer == "linked":
                (self.folder / "real").mkdir(exist_ok=True)
                shutil.copyfile(self.picture, self.folder / "real" / shot.name)
                if not (self.folder / "link").is_symlink():
                    (self.folder / "link").symlink_to("real")
                shot = self.folder / "link" / shot.name
            elif self.answer == "sparse":
                with open(shot, "wb") as file:
                    file.truncate(2 << 30)
            uri = (self.picture if self.answer == "uri"
                   else "file://" + urllib.parse.quote(str(shot)))
            request.Response(dbus.UInt32(0), {"uri": dbus.String(uri, variant_level=1)})
        elif self.answer in ("cancel", "deny"):
            request.Response(dbus.UInt32(1 if self.answer == "cancel" else 2),
                             dbus.Dictionary({}, signature="sv"))
        request.remove_from_connection()
        return False


def main() -> int:
    answer, folder = sys.argv[1], Path(sys.argv[2])
    picture = sys.argv[3] if len(sys.argv) > 3 else None
    DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    Portal(bus, answer, folder, picture)
    reply = bus.request_name(PORTAL, dbus.bus.NAME_FLAG_DO_NOT_QUEUE)
    if reply != dbus.bus.REQUEST_NAME_REPLY_PRIMARY_OWNER:
        say("another portal runs")
        return 1
    loop = GLib.MainLoop()
    GLib.unix_signal_add(GLib.PRIORITY_HIGH, signal.SIGTERM, loop.quit)
    GLib.unix_signal_add(GLib.PRIORITY_HIGH, signal.SIGINT, loop.quit)
    say("ready")
    loop.run()
    return 0


if __name__ == "__main__":
    sys.exit(main())
