"""sway without Xwayland as a test display: the headless session of wayland.py with no X display
at all, its windows read through sway's IPC, keys and clicks through a virtual keyboard and a
virtual pointer of the tests' own (tools/WaylandInput.c), pictures through grim, every cursor
invisible (sway draws its cursor into the output's picture). A Wayland program is started there
as the session's user (``program_env``, ``program_popen``).

Every place and size here is in the output's own pixels, as grim pictures the output and as the
program draws at the output's scale: at scale 2 a window 345 wide in the layout is 690 wide here,
and a click at (x, y) of its client area lands at (x / 2, y / 2) of its surface. At a scale that
is not whole (1.5) a window's corner can fall inside an output pixel: a click lands within an
output pixel of its place.

sway gives a toplevel a new container each time it is mapped: a window that hides and comes back
(the program steps aside for a shot) is another container. A ``SwayWindow`` follows it there:
the next one mapped by the same process, with the same title and size.

sway centres a floating window at half a pixel where the space left is odd (a window 345 wide on
an output 1280 wide lies at x = 465.5): its IPC and its picture put it at 465, the pointer at
465.5, so a click at the window's first column would miss it. Each floating container is moved to
the whole place its IPC says once it is seen: nothing changes on the screen, and clicks land. At a
scale that is not whole, a whole place of the layout may still lie between two output pixels (an
odd x at 1.5), where sway draws the window blended into both: the client area goes to the nearest
place that is a whole output pixel too (an even x at 1.5), as ``SwayWindow.move`` puts it.
"""

from __future__ import annotations

import contextlib
import io
import json
import math
import os
import select
import subprocess
import time
from pathlib import Path
from typing import Callable, Iterator, Optional

import numpy
from PIL import Image

from wayland import MAIN_OUTPUT, WaylandSession
from xdisplay import (DEFAULT_TIMEOUT, DOUBLE_CLICK_REACH, Geometry, Screen, TopLevel,
                      WaitTimeout, wait_until)

# Keys arrive at clients as they were pressed and released, with no repeat of their own (a
# Wayland client repeats a held key itself, at the rate the compositor gives: 0 is none). A
# release that comes late on a loaded machine would otherwise be a second F12.
NO_REPEAT = "input type:keyboard repeat_rate 0"
# sway binds no key of its own; a desktop's closes the focused window on Alt+F4, as openbox does
# in xdisplay.py.
CLOSE_ON_ALT_F4 = "bindsym Mod1+F4 kill"
# sway tiles every window but dialogs and those of one fixed size; the program's are sizeable,
# laid out for one size, and float as a sway user has small tools float, at the size they ask.
FLOAT_THE_PROGRAM = 'for_window [app_id="snimar"] floating enable'
# xdotool's names of modifiers, as the keys that hold them.
MODIFIERS = {"shift": "Shift_L", "ctrl": "Control_L", "control": "Control_L", "alt": "Alt_L",
             "super": "Super_L"}
# X's buttons as evdev's: left, middle, right.
BUTTONS = {1: 272, 2: 274, 3: 273}
# The virtual pointer's box over the layout has this many steps per layout pixel: a pixel of an
# output at any scale up to it is reached exactly.
STEPS = 256


class SwayDisplay(Screen):
    """sway without Xwayland, headless, as nobody, with one output of width × height pixels at
    ``scale``, the tests' input devices in it; stopped by PID in ``close``. ``input_tool`` is
    the built tools/WaylandInput.c. With ``close_on_alt_f4`` Alt+F4 closes the focused window."""

    def __init__(self, input_tool: Path, width: int = 1280, height: int = 800, scale: float = 1,
                 close_on_alt_f4: bool = False, timeout: float = DEFAULT_TIMEOUT):
        self._input: Optional[subprocess.Popen] = None
        self._windows: list[SwayWindow] = []
        self._pinned: set[int] = set()  # the containers moved to a whole place (the note)
        self._pictures = 0
        config = [NO_REPEAT, FLOAT_THE_PROGRAM] + ([CLOSE_ON_ALT_F4] if close_on_alt_f4 else [])
        self.session = WaylandSession(width, height, timeout, scale=scale, xwayland=False,
                                      portal=False, config="\n".join(config),
                                      invisible_cursor=True)
        try:
            self.name = self.session.wayland_display
            self.width, self.height = self.session.pixels
            self.depth = 24
            tool = self.session.install_tool(input_tool)
            self._input = self.session._spawn("input", [str(tool)], self.program_env(),
                                              stdin=subprocess.PIPE, stdout=subprocess.PIPE)
            ready = self._answer()
            if ready != "ready":
                raise RuntimeError(f"the input tool did not start ({ready!r}): "
                                   f"{self.session.log('input')}")
        except BaseException:
            self.close()
            raise

    def close(self) -> None:
        if self._input is not None and self._input.stdin:
            with contextlib.suppress(OSError):
                self._input.stdin.close()  # its end of input: it ends by itself
        self.session.close()  # and whatever is left, by PID

    @property
    def pids(self) -> list[int]:
        return [proc.pid for proc in self.session._procs.values()]

    def env(self) -> dict[str, str]:
        """The session's environment, for a client run as its user."""
        return self.program_env()

    # -- what a program started here needs ----------------------------------------------------

    def program_env(self) -> dict[str, str]:
        return {name: value for name, value in self.session.env.items() if name != "DISPLAY"}

    def program_popen(self) -> dict[str, object]:
        return self.session.as_user()

    def install(self, exe: Path, locales: Path, locale: str) -> tuple[Path, Path]:
        """Copies the program and the locale where the user reads them."""
        return self.session.install(exe, locales, locale)

    def give(self, path: Path) -> Path:
        """Makes a folder the user's (a program's working folder)."""
        return self.session.give(path)

    # -- sway ----------------------------------------------------------------------------------

    def swaymsg(self, *args: str):
        """A sway IPC message (``-t get_tree``, or a command); its JSON answer."""
        return json.loads(self.session.run("swaymsg", "-r", *args))

    def _command(self, command: str) -> None:
        answers = self.swaymsg(command)
        failed = [a for a in answers if not a.get("success")]
        if failed:
            raise RuntimeError(f"sway refused {command!r}: {failed}")

    def _output(self) -> dict:
        outputs = [o for o in self.swaymsg("-t", "get_outputs") if o["name"] == MAIN_OUTPUT]
        if not outputs:
            raise RuntimeError(f"sway has no {MAIN_OUTPUT}")
        return outputs[0]

    @property
    def scale(self) -> float:
        return float(self._output()["scale"])

    def set_scale(self, scale: float) -> None:
        """Shows the output at another scale, and waits until sway says it does."""
        self._command(f"output {MAIN_OUTPUT} scale {scale}")
        wait_until(lambda: self.scale == scale, what=f"{MAIN_OUTPUT} at scale {scale}")

    def _views(self) -> dict[int, dict]:
        """Every window sway shows, by container id, in the order they were mapped; and the
        followed windows moved to their new containers."""
        found: dict[int, dict] = {}

        def walk(node: dict) -> None:
            if node.get("pid") is not None and node.get("type") in ("con", "floating_con") \
                    and self._settled(node):
                found[node["id"]] = node
            for child in node.get("nodes", []) + node.get("floating_nodes", []):
                walk(child)

        walk(self.swaymsg("-t", "get_tree"))
        held = {window.wid for window in self._windows}
        gone = [window for window in self._windows if window.wid not in found]
        for wid in sorted(found):
            if wid in held:
                continue
            node = found[wid]
            window = next((w for w in gone if w._same_kind(node)), None)
            if window is not None:
                window.wid = wid
                gone.remove(window)
        for window in self._windows:
            if window.wid in found:
                window._seen(found[window.wid])
        output = None
        for wid, node in found.items():
            if wid not in self._pinned and node["type"] == "floating_con":
                self._pinned.add(wid)
                output = output or self._output()
                box = SwayWindow.client_box(node)
                with contextlib.suppress(RuntimeError):  # gone meanwhile
                    self._place(wid, node, output, box["x"], box["y"])
        return dict(sorted(found.items()))

    def _place(self, wid: int, node: dict, output: dict, x: float, y: float) -> None:
        """Moves a floating container's client area to the place of the layout nearest
        (x, y) that is a whole pixel of the output: at a scale that is not whole, the
        compositor draws a window between two pixels blended into both (the module's note)."""
        scale, origin = float(output["scale"]), output["rect"]
        step = next(k for k in range(1, 101) if (k * scale).is_integer())

        def whole(at: float, start: int) -> int:
            return start + round((at - start) / step) * step

        inner, title = node["window_rect"], node["deco_rect"]["height"]
        self._command(f"[con_id={wid}] move absolute position "
                      f"{whole(x, origin['x']) - inner['x']} "
                      f"{whole(y, origin['y']) - inner['y'] - title}")

    @staticmethod
    def _settled(node: dict) -> bool:
        """Whether sway has drawn a newly mapped window as its IPC describes it. Until then
        it tells the frame drawn so far (no title bar yet) with the client area of the frame
        to come: a box a title bar higher than its client area and borders (a floating
        window 345 × 160 told at 187 high, its client area at the box's top), 25 pixels above
        where the window is drawn. Once drawn, the border below is as thick as at the sides."""
        rect, inner = node["rect"], node["window_rect"]
        return rect["height"] - inner["y"] - inner["height"] == inner["x"]

    def _view(self, wid: int) -> Optional[dict]:
        return self._views().get(wid)

    def _window(self, wid: int, node: dict) -> "SwayWindow":
        window = next((w for w in self._windows if w.wid == wid), None)
        if window is None:
            window = SwayWindow(self, wid, node)
            self._windows.append(window)
        return window

    def clients(self) -> list["SwayWindow"]:
        """Every window sway shows, in the order they were mapped."""
        return [self._window(wid, node) for wid, node in self._views().items()]

    def popups(self, owner: Callable[[Optional[int]], bool]) -> list["SwayWindow"]:
        """Menus and tooltips are a toplevel's own popups on Wayland: sway lists none."""
        return []

    def active_id(self) -> Optional[int]:
        return next((wid for wid, node in self._views().items() if node.get("focused")), None)

    focus_id = active_id

    # -- places -------------------------------------------------------------------------------

    def _to_pixels(self, box: dict, output: dict) -> tuple[int, int, int, int]:
        """A box of the layout in the output's own pixels, its edges rounded as wlroots rounds
        them where it draws (half up)."""
        scale, origin = float(output["scale"]), output["rect"]

        def pixel(at: float) -> int:
            return math.floor(at * scale + 0.5)

        left, top = pixel(box["x"] - origin["x"]), pixel(box["y"] - origin["y"])
        return (left, top, pixel(box["x"] - origin["x"] + box["width"]) - left,
                pixel(box["y"] - origin["y"] + box["height"]) - top)

    # -- input --------------------------------------------------------------------------------

    def _send(self, command: str) -> None:
        """One command to the input tool, once the compositor has handled it."""
        if self._input is None or self._input.poll() is not None:
            raise RuntimeError(f"the input tool ended: {self.session.log('input')}")
        self._input.stdin.write(f"{command}\n".encode())
        self._input.stdin.flush()
        answer = self._answer()
        if answer != "ok":
            raise RuntimeError(f"the input tool answered {answer!r} to {command!r}")

    def _answer(self) -> str:
        """The input tool's next line; "" at its end."""
        line = b""
        deadline = time.monotonic() + DEFAULT_TIMEOUT
        while not line.endswith(b"\n"):
            pipe = self._input.stdout.fileno()
            if not select.select([pipe], [], [], max(deadline - time.monotonic(), 0))[0]:
                raise WaitTimeout("the input tool did not answer")
            chunk = os.read(pipe, 1)  # byte by byte: nothing of the next line is taken
            if not chunk:
                break
            line += chunk
        return line.decode().strip()

    def move_pointer(self, x: float, y: float, within: Optional[dict] = None) -> None:
        """The pointer to (x, y) of the output, in its own pixels. At a scale that is not whole
        an output pixel is no whole surface pixel: the pointer goes to its middle, kept inside
        ``within`` (a box of the layout: the window the pixel shows, which may cover only half
        of it)."""
        output = self._output()
        scale, rect = float(output["scale"]), output["rect"]
        if not scale.is_integer():
            x, y = x + 0.5, y + 0.5
        at_x, at_y = rect["x"] + x / scale, rect["y"] + y / scale
        if within is not None:
            inside = 1 / STEPS
            at_x = min(max(at_x, within["x"]), within["x"] + within["width"] - inside)
            at_y = min(max(at_y, within["y"]), within["y"] + within["height"] - inside)
        layout = [o["rect"] for o in self.swaymsg("-t", "get_outputs") if o.get("active")]
        left, top = min(r["x"] for r in layout), min(r["y"] for r in layout)
        right = max(r["x"] + r["width"] for r in layout)
        bottom = max(r["y"] + r["height"] for r in layout)
        self._send(f"move {round((at_x - left) * STEPS)} {round((at_y - top) * STEPS)} "
                   f"{(right - left) * STEPS} {(bottom - top) * STEPS}")

    def double_click_reach(self) -> float:
        """A Wayland program measures the reach in its surface's pixels, the layout's."""
        return DOUBLE_CLICK_REACH * self.scale

    def _click(self, at: tuple[int, int], place: tuple[int, int], button: int, repeat: int,
               window: Optional[TopLevel]) -> None:
        node = window._node() if isinstance(window, SwayWindow) else None
        self.move_pointer(*at, within=node and SwayWindow.client_box(node))
        for count in range(repeat):
            if count:
                time.sleep(0.1)  # the gap of a double click, as xdotool's: input, not a wait
            self._send(f"button {BUTTONS.get(button, button)} 1")
            self._send(f"button {BUTTONS.get(button, button)} 0")

    def key(self, *keys: str) -> None:
        """Presses keys as xdotool names them ("F12", "shift+F12", "alt+F4") into the focused
        window, each released before the next."""
        for combination in keys:
            *held, last = combination.split("+")
            names = [MODIFIERS.get(name.lower(), name) for name in held] + [last]
            for name in names:
                self._send(f"key {name} 1")
            for name in reversed(names):
                self._send(f"key {name} 0")

    def stop_key_repeat(self) -> None:
        """Nothing to do: the session's keyboard has no repeat (``NO_REPEAT``)."""

    # -- pictures -----------------------------------------------------------------------------

    def screen(self) -> numpy.ndarray:
        """The output as sway shows it, in its own pixels: an RGB array."""
        done = subprocess.run(["grim", "-t", "ppm", "-o", MAIN_OUTPUT, "-"],
                              env=self.program_env(), cwd=self.session.home,
                              stdin=subprocess.DEVNULL, capture_output=True, timeout=30,
                              check=True, **self.session.as_user())
        with Image.open(io.BytesIO(done.stdout)) as picture:
            return numpy.asarray(picture.convert("RGB"))

    def grab(self, x: int = 0, y: int = 0, width: Optional[int] = None,
             height: Optional[int] = None) -> numpy.ndarray:
        """A part of the output (default all of it) as an RGB array (rows, columns, 3)."""
        screen = self.screen()
        width = screen.shape[1] - x if width is None else width
        height = screen.shape[0] - y if height is None else height
        return numpy.ascontiguousarray(screen[y:y + height, x:x + width])

    @contextlib.contextmanager
    def pictured_root(self, pixels: numpy.ndarray) -> Iterator[None]:
        """An RGB array of the output's size as its background, shown pixel for pixel at a whole
        scale; the session's own background comes back afterwards."""
        # A name of its own each time: sway, given the same line again, may keep what it shows.
        self._pictures += 1
        path = self.session.folder / f"picture-{self._pictures}.png"
        Image.fromarray(pixels).save(path)
        path.chmod(0o644)
        self._background(path, pixels)
        try:
            yield
        finally:
            self._background(self.session.background_file, self.session.background)

    @contextlib.contextmanager
    def patterned_root(self) -> Iterator[None]:
        """A fine two-colour grid as the background: unlike the program's black window, and any
        shift or scaling of a screen copy shows."""
        ys, xs = numpy.mgrid[0:self.height, 0:self.width]
        grid = (xs % 7 == 0) | (ys % 5 == 0)
        pixels = numpy.where(grid[..., None], numpy.uint8([0xff, 0x80, 0x00]),
                             numpy.uint8([0x20, 0x80, 0x40])).astype(numpy.uint8)
        with self.pictured_root(pixels):
            yield

    def _background(self, path: Path, pixels: numpy.ndarray) -> None:
        """Sets the background and waits until the output shows it wherever no window is."""
        self._command(f"output {MAIN_OUTPUT} bg {path} fill")

        def shown() -> bool:
            screen = self.screen()
            if screen.shape != pixels.shape:
                return False
            bare = numpy.ones(screen.shape[:2], bool)
            for window in self.clients():
                left, top, right, bottom = window.frame()
                bare[max(top, 0):max(bottom, 0), max(left, 0):max(right, 0)] = False
            return bool((screen[bare] == pixels[bare]).all())

        wait_until(shown, what=f"the background {path.name} on the screen")


class SwayWindow(TopLevel):
    """A toplevel sway shows, by its container, followed to its next container when it is
    mapped again (the module's note)."""

    def __init__(self, display: SwayDisplay, wid: int, node: dict):
        self.display = display
        self.wid = wid
        self.pid: Optional[int] = node.get("pid")
        self.app_id: Optional[str] = node.get("app_id")
        self._title: Optional[str] = node.get("name")
        self._size = self._layout_size(node)

    def __repr__(self) -> str:
        return f"SwayWindow({self.wid}, {self._title!r})"

    @staticmethod
    def _layout_size(node: dict) -> tuple[int, int]:
        return node["window_rect"]["width"], node["window_rect"]["height"]

    def _same_kind(self, node: dict) -> bool:
        """Whether a newly mapped container is this window back: its process, title and size."""
        return (node.get("pid"), node.get("name"), self._layout_size(node)) == \
            (self.pid, self._title, self._size)

    def _seen(self, node: dict) -> None:
        self._title = node.get("name")
        self._size = self._layout_size(node)

    def _node(self) -> Optional[dict]:
        return self.display._view(self.wid)

    def container(self) -> Optional[dict]:
        """sway's description of the window's container (``get_tree``: its shell, app_id, pid,
        floating state); None while it is not mapped."""
        return self._node()

    @property
    def title(self) -> Optional[str]:
        """As sway showed it at the last look at the windows."""
        return self._title

    def exists(self) -> bool:
        return self._node() is not None

    def _boxes(self) -> Optional[tuple[dict, dict, dict]]:
        node = self._node()
        return (node, node["rect"], self.display._output()) if node else None

    def geometry(self) -> Optional[Geometry]:
        """The client area in the output's pixels; None while the window is not mapped."""
        boxes = self._boxes()
        if boxes is None:
            return None
        node, _, output = boxes
        return Geometry(*self.display._to_pixels(self.client_box(node), output),
                        bool(node.get("visible")))

    @staticmethod
    def client_box(node: dict) -> dict:
        """A container's client area in the layout."""
        rect, inner = node["rect"], node["window_rect"]
        return {"x": rect["x"] + inner["x"], "y": rect["y"] + inner["y"],
                "width": inner["width"], "height": inner["height"]}

    def frame(self) -> tuple[int, int, int, int]:
        """The window with sway's frame: (left, top, right, bottom) in the output's pixels."""
        boxes = self._boxes()
        if boxes is None:
            raise WaitTimeout(f"{self} is gone")
        node, rect, output = boxes
        # Its title bar lies above the container's box (sway's deco_rect, of its height).
        title = node["deco_rect"]["height"]
        box = dict(rect, y=rect["y"] - title, height=rect["height"] + title)
        left, top, width, height = self.display._to_pixels(box, output)
        return left, top, left + width, top + height

    def iconic(self) -> bool:
        """Never: sway has no minimised state (it ignores a client's set_minimized); a window
        is shown or not mapped."""
        return False

    def has_focus(self) -> bool:
        node = self._node()
        return bool(node and node.get("focused"))

    def activate(self, timeout: float = DEFAULT_TIMEOUT, settle: float = 0.2) -> "SwayWindow":
        """Asks sway to focus the window until it keeps the focus for ``settle`` seconds."""
        def ask() -> None:
            with contextlib.suppress(RuntimeError):  # gone meanwhile: the wait says so
                self.display._command(f"[con_id={self.wid}] focus")

        self._hold_focus(ask, settle, 0.5, timeout)
        return self

    def move(self, x: int, y: int) -> None:
        """Puts the client area's corner at (x, y) of the output."""
        boxes = self._boxes()
        if boxes is None:
            raise WaitTimeout(f"{self} is gone")
        node, rect, output = boxes
        scale, origin = float(output["scale"]), output["rect"]
        self.display._place(self.wid, node, output, origin["x"] + x / scale,
                            origin["y"] + y / scale)
