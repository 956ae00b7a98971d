"""The Linux tray icon, alone in a probe program: a status notifier item where a watcher runs, a
window docked into a system tray (XEmbed) where none does; clicks, hiding, and hosts that
restart. The watcher is ours (sni_watcher.py) or xfce4-panel's, the system tray trayer or
xfce4-panel's."""

from __future__ import annotations

import os
import subprocess
import threading
from pathlib import Path
from typing import Iterator, Optional

import dbus
import numpy
import pytest
from gi.repository import Gio, GLib
from PIL import Image

from trayhosts import (ITEM, PROPERTIES, SessionBus, SniWatcher, Trayer, XfcePanel,
                       embedded_windows)
from xdisplay import Display, die_with_parent, stop_process, wait_until

TITLE = "tray_probe"  # the probe's title: its executable's name
ICONS = Path(__file__).resolve().parents[2] / "resources/icons"
ITEM_PREFIX = "org.kde.StatusNotifierItem-"

# Every property of a status notifier item, with its D-Bus signature. Hosts read them one by one
# too, and log each one that is missing (some drop the item).
ITEM_PROPERTIES = [
    ("Category", "s"), ("Id", "s"), ("Title", "s"), ("Status", "s"), ("WindowId", "i"),
    ("IconThemePath", "s"), ("IconName", "s"), ("IconPixmap", "a(iiay)"),
    ("OverlayIconName", "s"), ("OverlayIconPixmap", "a(iiay)"),
    ("AttentionIconName", "s"), ("AttentionIconPixmap", "a(iiay)"), ("AttentionMovieName", "s"),
    ("ToolTip", "(sa(iiay)ss)"), ("ItemIsMenu", "b"), ("Menu", "o"),
]


def main_icon() -> list[tuple[int, int, bytes]]:
    """MAINICON as its PNGs hold it, smallest first, each pixel A, R, G, B."""
    sizes = []
    for path in ICONS.glob("app-*.png"):
        with Image.open(path) as picture:
            rgba = numpy.asarray(picture.convert("RGBA"))
        argb = numpy.roll(rgba, 1, axis=2)  # R G B A -> A R G B
        sizes.append((picture.width, picture.height, argb.tobytes()))
    return sorted(sizes)


class Probe:
    """The probe program: commands in, "click N" lines out."""

    def __init__(self, exe: Path, display: Display, bus: Optional[SessionBus]):
        env = dict(os.environ, DISPLAY=display.name)
        env.pop("DBUS_SESSION_BUS_ADDRESS", None)
        if bus is not None:
            env.update(bus.env)
        else:
            # Nowhere to find a bus: sd-bus also looks in the runtime folder.
            env.pop("XDG_RUNTIME_DIR", None)
        self.display = display
        self.lines: list[str] = []
        self.proc = subprocess.Popen([str(exe)], env=env, stdin=subprocess.PIPE,
                                     stdout=subprocess.PIPE, start_new_session=True,
                                     preexec_fn=die_with_parent)
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()
        self.wait_line("ready")

    def _read(self) -> None:
        for line in self.proc.stdout:
            self.lines.append(line.decode().strip())

    def wait_line(self, line: str, count: int = 1) -> None:
        def seen():
            assert self.proc.poll() is None, f"the probe ended with {self.proc.returncode}"
            return self.lines.count(line) >= count

        wait_until(seen, 30, f"{line!r} from the probe, which said {self.lines}")

    def send(self, command: str) -> None:
        self.proc.stdin.write(f"{command}\n".encode())
        self.proc.stdin.flush()

    def show(self) -> None:
        self.send("show")

    def hide(self) -> None:
        self.send("hide")

    def clicks(self) -> int:
        """Clicks so far, once everything that reached the probe before now is handled."""
        answers = self.lines.count("pong") + 1  # counted before the answer can come
        self.send("ping")
        self.wait_line("pong", answers)
        return sum(1 for line in self.lines if line.startswith("click "))

    def close(self) -> None:
        if self.proc.poll() is None:
            self.send("quit")
            try:
                self.proc.wait(10)
            except subprocess.TimeoutExpired:
                pass
        stop_process(self.proc)
        self.reader.join(10)
        self.proc.stdin.close()
        self.proc.stdout.close()
        assert self.proc.returncode == 0, f"the probe ended with {self.proc.returncode}"


@pytest.fixture(scope="module")
def probe_display() -> Iterator[Display]:
    """The display of the probe and its hosts: the session's, or a small one of the module's."""
    with Display(width=640, height=480, attach=os.environ.get("SNIMAR_DISPLAY")) as display:
        yield display


@pytest.fixture
def fresh_bus() -> Iterator[SessionBus]:
    """A session bus of the test's own, for the probe and its watcher."""
    bus = SessionBus()
    yield bus
    bus.close()


# The hosts of each kind, by name: ours and a real panel's.
WATCHERS = {"sni_watcher": lambda display, bus: SniWatcher(bus),
            "xfce4-panel": lambda display, bus: XfcePanel(display, bus)}
# A panel on a bus of its own: the probe's bus has no watcher, so the probe docks.
SYSTEM_TRAYS = {"trayer": lambda display: Trayer(display),
                "xfce4-panel": lambda display: XfcePanel(display)}


@pytest.fixture(params=list(WATCHERS))
def start_watcher(request, probe_display: Display):
    """Starts a watcher of the kind the test is run with on a bus; stopped at the end."""
    started = []

    def start(bus: SessionBus):
        started.append(WATCHERS[request.param](probe_display, bus))
        return started[-1]

    yield start
    for watcher in started:
        watcher.close()


@pytest.fixture
def watcher(fresh_bus: SessionBus, start_watcher):
    return start_watcher(fresh_bus)


@pytest.fixture(params=list(SYSTEM_TRAYS))
def start_system_tray(request, probe_display: Display):
    """Starts a system tray of the kind the test is run with; stopped at the end."""
    started = []

    def start():
        started.append(SYSTEM_TRAYS[request.param](probe_display))
        return started[-1]

    yield start
    for tray in started:
        tray.close()


@pytest.fixture
def system_tray(start_system_tray):
    return start_system_tray()


@pytest.fixture
def probe(probe_display: Display):
    """Starts the probe on the display, with the bus given (or none); stopped at the end."""
    started: list[Probe] = []
    exe = os.environ.get("SNIMAR_TRAY_PROBE")
    if not exe:
        pytest.skip("SNIMAR_TRAY_PROBE is not set: run through ctest")

    def start(bus: Optional[SessionBus]) -> Probe:
        started.append(Probe(Path(exe), probe_display, bus))
        return started[-1]

    yield start
    for probe in started:
        probe.close()


# -- the status notifier item ---------------------------------------------------------------


def test_the_item_registers_with_its_properties(fresh_bus, watcher, probe):
    p = probe(fresh_bus)
    p.show()
    [item] = watcher.wait_items(1)
    name, _, path = item.partition("/")
    assert path == "StatusNotifierItem"
    assert name.startswith(f"{ITEM_PREFIX}{p.proc.pid}-")
    assert fresh_bus.has_owner(name)

    properties = watcher.item(item).GetAll(ITEM, dbus_interface=PROPERTIES)
    assert properties["Category"] == "ApplicationStatus"
    assert properties["Id"] == TITLE
    assert properties["Title"] == TITLE
    assert properties["Status"] == "Active"
    assert properties["IconName"] == ""
    assert isinstance(properties["ItemIsMenu"], dbus.Boolean) and not properties["ItemIsMenu"]
    icon_name, icon, title, description = properties["ToolTip"]
    assert (icon_name, list(icon), title, description) == ("", [], TITLE, "")

    # The program's icon at each size, pixel for pixel: A, R, G, B bytes.
    pixmaps = [(int(w), int(h), bytes(data)) for w, h, data in properties["IconPixmap"]]
    assert pixmaps == main_icon()

    # What the item does not use is there, empty: no names of icons, no overlay, no attention,
    # no window, and the path hosts know as no menu.
    for name in ("IconThemePath", "OverlayIconName", "AttentionIconName", "AttentionMovieName",
                 "OverlayIconPixmap", "AttentionIconPixmap", "WindowId"):
        assert not properties[name], name
    assert properties["Menu"] == "/NO_DBUSMENU"


def test_every_property_answers_get_and_get_all_with_its_signature(fresh_bus, watcher, probe):
    p = probe(fresh_bus)
    p.show()
    [item] = watcher.wait_items(1)
    name, _, path = item.partition("/")
    # Gio keeps the signature of each value it reads, which python-dbus does not.
    connection = Gio.DBusConnection.new_for_address_sync(
        fresh_bus.address, Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT |
        Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION, None, None)

    def call(method: str, arguments: GLib.Variant, answer: str) -> GLib.Variant:
        return connection.call_sync(name, "/" + path, PROPERTIES, method, arguments,
                                    GLib.VariantType(answer), Gio.DBusCallFlags.NONE, 10000,
                                    None).get_child_value(0)

    try:
        everything = call("GetAll", GLib.Variant("(s)", (ITEM,)), "(a{sv})")
        all_at_once = {}
        for entry in (everything.get_child_value(i) for i in range(everything.n_children())):
            all_at_once[entry.get_child_value(0).get_string()] = \
                entry.get_child_value(1).get_variant().get_type_string()
        one_by_one = {}
        for property_name, _ in ITEM_PROPERTIES:
            try:
                one_by_one[property_name] = call(
                    "Get", GLib.Variant("(ss)", (ITEM, property_name)),
                    "(v)").get_variant().get_type_string()
            except GLib.Error as error:
                one_by_one[property_name] = error.message
    finally:
        connection.close_sync(None)
    assert all_at_once == dict(ITEM_PROPERTIES)
    assert one_by_one == dict(ITEM_PROPERTIES)


# The calls a panel makes, made here: one host is enough.
@pytest.mark.parametrize("start_watcher", ["sni_watcher"], indirect=True)
def test_activate_is_one_click_and_the_other_calls_none(fresh_bus, watcher, probe):
    p = probe(fresh_bus)
    p.show()
    [item] = watcher.wait_items(1)
    obj = watcher.item(item)
    obj.SecondaryActivate(0, 0, dbus_interface=ITEM)
    obj.ContextMenu(0, 0, dbus_interface=ITEM)
    obj.Scroll(1, "vertical", dbus_interface=ITEM)
    assert p.clicks() == 0
    obj.Activate(10, 10, dbus_interface=ITEM)
    assert p.clicks() == 1
    obj.Activate(10, 10, dbus_interface=ITEM)
    assert p.clicks() == 2


def test_hidden_the_item_and_its_name_go_and_come_back_shown(fresh_bus, watcher, probe):
    p = probe(fresh_bus)
    p.show()
    [first] = watcher.wait_items(1)
    p.hide()
    watcher.wait_items(0, "the item to leave the watcher")
    wait_until(lambda: not fresh_bus.names(ITEM_PREFIX), 30, "the item's name to go")
    p.show()
    [second] = watcher.wait_items(1)
    assert second != first  # a new name each time
    assert fresh_bus.names(ITEM_PREFIX) == [second.partition("/")[0]]
    watcher.item(second).Activate(0, 0, dbus_interface=ITEM)
    assert p.clicks() == 1


def test_a_restarted_watcher_gets_the_item_again(fresh_bus, watcher, probe):
    p = probe(fresh_bus)
    p.show()
    watcher.wait_items(1)
    for _ in range(2):
        watcher.restart()
        [item] = watcher.wait_items(1, "the item registered with the new watcher")
    assert len(fresh_bus.names(ITEM_PREFIX)) == 1
    watcher.item(item).Activate(0, 0, dbus_interface=ITEM)
    assert p.clicks() == 1


def test_shown_before_any_watcher_the_item_comes_with_the_first(fresh_bus, start_watcher, probe):
    p = probe(fresh_bus)
    p.show()
    p.clicks()  # handled: shown, with nothing to show it
    start_watcher(fresh_bus).wait_items(1)


# -- the XEmbed tray icon ---------------------------------------------------------------------


def docked(display: Display) -> dict:
    """The probe's icon window, once shown inside the tray and drawn at a usable size."""
    def look():
        windows = embedded_windows(display, TITLE)
        if len(windows) == 1 and windows[0]["viewable"] and windows[0]["parent"] != \
                display.root.id and min(windows[0]["width"], windows[0]["height"]) >= 16:
            return windows[0]
        return None

    return wait_until(look, 30, "the icon docked in the tray")


def assert_not_shown(display: Display) -> None:
    wait_until(lambda: not any(w["viewable"] for w in embedded_windows(display, TITLE)), 30,
               "the icon's window to go")


def click(display: Display, window: dict, button: int = 1, dx: int = 0, times: int = 1) -> None:
    display.xdotool("mousemove", str(window["x"] + window["width"] // 2 + dx),
                    str(window["y"] + window["height"] // 2),
                    "click", "--repeat", str(times), "--delay", "30", str(button))


@pytest.fixture(params=["no watcher", "no session bus"])
def hostless_bus(request) -> Iterator[Optional[SessionBus]]:
    """A session bus where no watcher runs, or none at all: either way the icon docks."""
    if request.param == "no session bus":
        yield None
        return
    bus = SessionBus()
    yield bus
    bus.close()


def test_the_icon_docks_drawn_and_a_click_on_it_is_one_click(probe_display, system_tray,
                                                             hostless_bus, probe):
    p = probe(hostless_bus)
    p.show()
    window = docked(probe_display)
    assert window["width"] >= 22

    # The icon fitted into the window, the tray's own background around it (the transparent
    # corner); drawn once the probe has its first Expose.
    def drawn():
        picture = probe_display.grab(window["x"], window["y"], window["width"], window["height"])
        background = picture[0, 0]
        return (picture != background).any(axis=2).mean() > 0.4

    wait_until(drawn, 30, "the icon drawn in the tray")

    click(probe_display, window, button=3)
    assert p.clicks() == 0
    click(probe_display, window)
    assert p.clicks() == 1
    # A double click (elsewhere, so it pairs with nothing before) is one click, as on Windows.
    click(probe_display, window, dx=5, times=2)
    assert p.clicks() == 2


def test_hidden_the_icon_leaves_the_tray_and_comes_back_shown(probe_display, system_tray,
                                                              fresh_bus, probe):
    p = probe(fresh_bus)
    p.show()
    docked(probe_display)
    p.hide()
    wait_until(lambda: not embedded_windows(probe_display, TITLE), 30, "the icon's window to go")
    p.show()
    click(probe_display, docked(probe_display))
    assert p.clicks() == 1


def test_a_restarted_tray_gets_the_icon_again(probe_display, system_tray, fresh_bus, probe):
    p = probe(fresh_bus)
    p.show()
    docked(probe_display)
    system_tray.stop()
    # Put back on the root by the server when the tray dies: it must not show there.
    assert_not_shown(probe_display)
    system_tray.start()
    click(probe_display, docked(probe_display))
    assert p.clicks() == 1


def test_shown_before_any_tray_the_icon_docks_into_the_first(probe_display, fresh_bus,
                                                             start_system_tray, probe):
    p = probe(fresh_bus)
    p.show()
    p.clicks()  # handled: shown, with nowhere to show it
    assert_not_shown(probe_display)
    start_system_tray()
    docked(probe_display)


# -- moving between the two -----------------------------------------------------------------


def test_the_icon_moves_to_a_watcher_that_comes_and_back_to_the_tray(probe_display, system_tray,
                                                                     fresh_bus, probe):
    p = probe(fresh_bus)
    p.show()
    docked(probe_display)
    watcher = SniWatcher(fresh_bus)
    try:
        [item] = watcher.wait_items(1)
        assert_not_shown(probe_display)
        watcher.item(item).Activate(0, 0, dbus_interface=ITEM)
        assert p.clicks() == 1
    finally:
        watcher.stop()
    click(probe_display, docked(probe_display))
    assert p.clicks() == 2
    wait_until(lambda: not fresh_bus.names(ITEM_PREFIX), 30, "the item's name to go")
