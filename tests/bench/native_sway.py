#!/usr/bin/python3
"""Figures of the native build as sway's own client, on headless sway without Xwayland: start to
the first frame on the screen, the waiting program's memory and wake-ups beside the X11 build's,
and the capture part against grim writing PPM and against a floor of the bench's own
(wayland_floor). Ratios first, then the figures, after the machine. Figures, not a test: nothing
here passes or fails.

    /usr/bin/python3 tests/bench/native_sway.py [--sizes 1920x1080 3840x2160] [--rounds 7]

How each is taken:
- start -> first frame: from the program's exec (when Popen returns: the exec has closed its pipe
  to the bench) to the time sway stamps on the first frame it shows with the window in it.
  wayland_frames copies each frame that changes the output and tells whether it differs from the
  bare screen; sway's stamp is its output commit's, on the monotonic clock, to the nanosecond:
  the moment the window reached the screen, as exact as the clock. The headless output renders a
  change at once, unless a frame went out less than one refresh (60 Hz) before: then at the next
  refresh, as a real output shows it at its next vblank. Beside it, when sway's IPC reports the
  window new (it has committed its first buffer). The window floats at its own size, as on a
  stacking desktop; once more tiled, as sway has a resizable window by default (over the whole
  output, which the program then draws).
- idle memory: USS (its own pages) and RSS from /proc/PID/smaps_rollup, 2 s after the window is
  up, floating and tiled; the X11 build's the same way, the same program on Xvfb of the same
  size.
- wake-ups: the context switches of all its threads in 10 s of waiting for a key.
- the capture part: F12 -> file complete less the program's 500 ms hide, as native.py has it;
  F12 from a keyboard of the bench's own kept on sway's seat (wayland_keys, which prints the
  moment of the press), the file complete when inotify reports it closed after writing. The
  floor: one screencopy into a buffer kept for the run and the same BMP writer, after 500 ms
  asleep as the program's tick comes (and back to back). grim -t ppm as a whole process.
Everything that talks to sway runs as the session's user; the program as the tests start it.
"""

from __future__ import annotations

import json
import shutil
import socket
import struct
import subprocess
import sys
import tempfile
import threading
import time
from pathlib import Path

from native import (HIDE_MS, MIB, TOP, ClosedFiles, NativeProgram, Table, each_size, machine,
                    median_ms, proc_status, size_parser)

# native.py has put tests/e2e on the path.
from locales import ensure_locale  # noqa: E402
from wayland_desktop import WaylandDesktop  # noqa: E402
from xdisplay import Display, stop_process, wait_until  # noqa: E402

TITLE = "Снимарь"
LOCALE = "ru_RU.UTF-8"
TOOLS = TOP / "build/linux/tests/bench"
START_GOAL_MS = 25
FLOOR_GOAL = 1.1
STARTS = 9
SETTLE = 2  # seconds after the window is up before the memory is read
REST = 10  # seconds of waiting for a key counted for wake-ups

# sway as it comes, without Xwayland and without a background program: the bare screen is
# sway's own clear colour. The first command sway runs writes where its clients find it.
SWAY_CONFIG = """output HEADLESS-1 resolution {width}x{height} position 0 0
xwayland disable
{windows}
exec printf 'WAYLAND_DISPLAY=%s\\nSWAYSOCK=%s\\n' "$WAYLAND_DISPLAY" "$SWAYSOCK" \
> {found}.part && mv {found}.part {found}
"""
# sway tiles a resizable window over the whole output: floating, the main window has its own size,
# as a stacking desktop shows it (and the X11 figures have it).
FLOATING = 'for_window [app_id="snimar"] floating enable'


class SwaySession(WaylandDesktop):
    """sway alone on its session's bus: no Xwayland, no portal (the program copies the screen
    from sway itself); the program's windows floating, or tiled as sway has them."""

    NAME = "sway-bench"
    CURRENT_DESKTOP = "sway"

    def __init__(self, width: int, height: int, floating: bool = True):
        self.swaysock = ""
        self.floating = floating
        super().__init__(width, height)

    def _desktop_env(self) -> dict[str, str]:
        return {"SWAYSOCK": self.swaysock, "XDG_SESSION_TYPE": "wayland"}

    def _start_desktop(self) -> None:
        found = self.runtime / "sway.env"
        config = self.folder / "sway.conf"
        windows = FLOATING if self.floating else ""
        self._readable(config, SWAY_CONFIG.format(width=self.width, height=self.height,
                                                  windows=windows, found=found))
        env = {**self._base_env(), "DBUS_SESSION_BUS_ADDRESS": self.bus_address,
               "WLR_BACKENDS": "headless", "WLR_RENDERER": "pixman",
               "WLR_LIBINPUT_NO_DEVICES": "1", "WLR_HEADLESS_OUTPUTS": "1"}
        self._spawn("sway", ["sway", "--config", str(config)], env)
        self._until("sway", found.exists, "sway to start")
        values = dict(line.split("=", 1) for line in found.read_text().splitlines())
        self.wayland_display, self.swaysock = values["WAYLAND_DISPLAY"], values["SWAYSOCK"]

    @property
    def env(self) -> dict[str, str]:
        env = super().env
        env.pop("DISPLAY")  # none: the program is to be sway's client or nothing
        return env


class SwayIpc:
    """One connection to sway's IPC socket: commands and the tree, or, once subscribed, the
    window events with the moment each was read."""

    MAGIC = b"i3-ipc"
    COMMAND, SUBSCRIBE, GET_TREE = 0, 2, 4

    def __init__(self, path: str):
        self.socket = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.socket.connect(path)
        self.events: list[tuple[float, dict]] = []
        self.changed = threading.Condition()

    def ask(self, kind: int, payload: str = "") -> object:
        data = payload.encode()
        self.socket.sendall(self.MAGIC + struct.pack("<II", len(data), kind) + data)
        return self._read()[1]

    def _read(self) -> tuple[int, object]:
        header = self._exactly(len(self.MAGIC) + 8)
        length, kind = struct.unpack("<II", header[len(self.MAGIC):])
        return kind, json.loads(self._exactly(length))

    def _exactly(self, size: int) -> bytes:
        data = b""
        while len(data) < size:
            chunk = self.socket.recv(size - len(data))
            if not chunk:
                raise ConnectionError("sway's IPC closed")
            data += chunk
        return data

    def subscribe_windows(self) -> None:
        self.ask(self.SUBSCRIBE, '["window"]')
        threading.Thread(target=self._follow, daemon=True).start()

    def _follow(self) -> None:
        try:
            while True:
                _, event = self._read()
                with self.changed:
                    self.events.append((time.monotonic(), event))
                    self.changed.notify_all()
        except (ConnectionError, OSError):
            return

    def new_window(self, pid: int, after: float, timeout: float = 30) -> float:
        """When the event that a window of the process is new was read, the first after
        ``after``."""
        def found():
            return next((when for when, event in self.events
                         if when > after and event.get("change") == "new"
                         and event.get("container", {}).get("pid") == pid), None)

        with self.changed:
            if not self.changed.wait_for(found, timeout):
                raise TimeoutError(f"no window of {pid} appeared")
            return found()

    def views(self) -> list[dict]:
        def walk(node):
            if node.get("pid"):
                yield node
            for child in node.get("nodes", []) + node.get("floating_nodes", []):
                yield from walk(child)

        return list(walk(self.ask(self.GET_TREE)))

    def focus(self, pid: int) -> None:
        """The process's window focused (keys go to it)."""
        def focused():
            views = [view for view in self.views() if view["pid"] == pid]
            if views and not any(view["focused"] for view in views):
                self.ask(self.COMMAND, f"[pid={pid}] focus")
            return any(view["focused"] for view in views)

        wait_until(focused, 30, f"the window of {pid} focused")

    def close(self) -> None:
        self.socket.close()


class Frames:
    """wayland_frames' lines as they come: (the frame's time in monotonic seconds, whether it
    differs from the bare screen)."""

    def __init__(self, session: SwaySession):
        self.proc = subprocess.Popen([str(TOOLS / "wayland_frames")], env=session.env,
                                     stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                     **session.as_user())
        self.frames: list[tuple[float, bool]] = []
        self.changed = threading.Condition()
        threading.Thread(target=self._follow, daemon=True).start()
        with self.changed:
            if not self.changed.wait_for(lambda: self.frames, 30):
                raise TimeoutError("wayland_frames gave no first frame")

    def _follow(self) -> None:
        for line in self.proc.stdout:
            ns, differs = line.split()
            with self.changed:
                self.frames.append((int(ns) / 1e9, differs == b"1"))
                self.changed.notify_all()

    def first_changed_after(self, after: float, timeout: float = 30) -> float:
        def found():
            return next((when for when, differs in self.frames if when > after and differs),
                        None)

        with self.changed:
            if not self.changed.wait_for(found, timeout):
                raise TimeoutError("no frame showed the window")
            return found()

    def wait_bare(self, timeout: float = 30) -> None:
        """Until the last frame shown is the bare screen."""
        with self.changed:
            if not self.changed.wait_for(lambda: not self.frames[-1][1], timeout):
                raise TimeoutError("the screen did not come back bare")

    def close(self) -> None:
        stop_process(self.proc)
        self.proc.stdout.close()


class Keys:
    """wayland_keys: F12 pressed from a keyboard kept on sway's seat."""

    def __init__(self, session: SwaySession):
        self.proc = subprocess.Popen([str(TOOLS / "wayland_keys")], env=session.env,
                                     stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     **session.as_user())
        if self.proc.stdout.readline() != b"ready\n":
            raise RuntimeError(f"wayland_keys ended with {self.proc.wait()}")

    def press_f12(self) -> float:
        """The monotonic time of the press."""
        self.proc.stdin.write(b"\n")
        self.proc.stdin.flush()
        return int(self.proc.stdout.readline()) / 1e9

    def close(self) -> None:
        self.proc.stdin.close()
        self.proc.wait(10)
        self.proc.stdout.close()


class Program:
    """The program as sway's client, as the session's user, in a folder of its own."""

    def __init__(self, session: SwaySession, exe: Path, places: Path, folder: Path):
        env = {**session.env, "LANG": LOCALE, "LC_ALL": LOCALE, "LOCPATH": str(places)}
        self.proc = subprocess.Popen([str(exe)], cwd=folder, env=env, stdin=subprocess.DEVNULL,
                                     stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                     **session.as_user())

    def stop(self) -> str:
        """Stops it by PID; what it wrote to stderr."""
        stop_process(self.proc, grace=5)
        errors = self.proc.stderr.read().decode(errors="replace")
        self.proc.stderr.close()
        return errors


def run_as_user(session: SwaySession, argv: list[str]) -> str:
    return subprocess.run(argv, env=session.env, cwd=session.home, stdin=subprocess.DEVNULL,
                          capture_output=True, text=True, check=True,
                          **session.as_user()).stdout


def floor_bench(session: SwaySession, folder: Path, rounds: int) -> dict[str, float]:
    out = run_as_user(session, [str(TOOLS / "wayland_floor"), str(rounds), str(folder)])
    return {name: float(value) for name, value in (line.split() for line in out.splitlines()[1:])}


def starts(session: SwaySession, events: SwayIpc, exe: Path, places: Path, folder: Path,
           count: int) -> dict:
    """Medians in ms from the exec to the window new in sway's tree ("new") and to its first
    frame shown ("shown"), and of the bench's own fork and change of user before the exec
    ("spawn"); the memory of the last one started, once settled ("idle")."""
    frames = Frames(session)
    times: dict[str, list[float]] = {"new": [], "shown": [], "spawn": []}
    try:
        for start in range(count):
            frames.wait_bare()
            forked = time.monotonic()
            program = Program(session, exe, places, folder)
            # Popen returns once the exec has closed its pipe to the child.
            execd = time.monotonic()
            try:
                times["shown"].append(frames.first_changed_after(execd) - execd)
                times["new"].append(events.new_window(program.proc.pid, execd) - execd)
                times["spawn"].append(execd - forked)
                if start == count - 1:
                    time.sleep(SETTLE)
                    idle, _ = proc_status(program.proc.pid)
            finally:
                program.stop()
    finally:
        frames.close()
    return {**{name: median_ms(values) for name, values in times.items()}, "idle": idle}


def rest_and_shots(session: SwaySession, ipc: SwayIpc, events: SwayIpc, exe: Path,
                   places: Path, folder: Path, rounds: int) -> dict[str, float]:
    """The waiting program's memory and wake-ups; then its F12 -> file alternated with grim."""
    figures: dict[str, float] = {}
    others = session.give(Path(tempfile.mkdtemp(prefix="grim-", dir=session.folder)))
    closed = ClosedFiles(folder)
    keys = Keys(session)  # on the seat before the program starts: it has a keyboard from then
    started = time.monotonic()
    program = Program(session, exe, places, folder)
    try:
        pid = program.proc.pid
        events.new_window(pid, started)
        ipc.focus(pid)
        time.sleep(SETTLE)  # let start-up settle before counting
        idle, before = proc_status(pid)
        time.sleep(REST)
        _, after = proc_status(pid)
        figures.update({f"idle_{kind}": size for kind, size in idle.items()})
        figures["wakeups"] = after - before
        runs: dict[str, list[float]] = {"F12 -> file": [], "grim, PPM": []}
        for round_ in range(rounds + 1):  # the first uncounted, as the X11 table has it
            ipc.focus(pid)
            pressed = keys.press_f12()
            shot = closed.wait() - pressed
            events.new_window(pid, pressed)  # back on the screen
            start = time.monotonic()
            run_as_user(session, ["grim", "-t", "ppm", str(others / "shot.ppm")])
            grim = time.monotonic() - start
            for file in [*folder.iterdir(), *others.iterdir()]:
                file.unlink()
            if round_:
                runs["F12 -> file"].append(shot)
                runs["grim, PPM"].append(grim)
        figures.update({name: median_ms(times) for name, times in runs.items()})
    finally:
        errors = program.stop()
        keys.close()
        closed.close()
    if errors.strip():
        raise RuntimeError(f"the program wrote: {errors}")
    return figures


def x11_idle(width: int, height: int, places: Path) -> dict[str, int]:
    """The same program's idle memory as an X11 client on Xvfb of the same size, in the same
    locale from a copy of its own: a copy of the locale that only one process maps counts as
    that process's own pages."""
    with Display(width, height) as display, tempfile.TemporaryDirectory() as folder:
        locale = Path(folder) / "locales"
        shutil.copytree(places, locale / LOCALE)
        env = {"LANG": LOCALE, "LC_ALL": LOCALE, "LOCPATH": str(locale)}
        program = NativeProgram(display, Path(folder), env)
        try:
            program.window()
            time.sleep(SETTLE)
            idle, _ = proc_status(program.proc.pid)
        finally:
            program.stop()
    return idle


def bench_size(width: int, height: int, args) -> None:
    locales = TOP / "build/locales"
    ensure_locale(locales, LOCALE)
    for floating in (True, False):
        with SwaySession(width, height, floating) as session:
            exe, places = session.install(args.exe, locales, LOCALE)
            folder = session.give(Path(tempfile.mkdtemp(prefix="shots-", dir=session.folder)))
            ipc, events = SwayIpc(session.swaysock), SwayIpc(session.swaysock)
            try:
                events.subscribe_windows()
                started = starts(session, events, exe, places, folder, args.starts)
                if floating:
                    floor = floor_bench(session, folder, args.floor_rounds)
                    floating_starts = started
                    figures = rest_and_shots(session, ipc, events, exe, places, folder,
                                             args.rounds)
                else:
                    tiled = started
            finally:
                ipc.close()
                events.close()
    x11 = x11_idle(width, height, locales / LOCALE)

    capture = figures["F12 -> file"] - HIDE_MS
    print(f"\nNative build as sway's own client (headless sway, no Xwayland), output "
          f"{width}x{height}: medians of {args.starts} starts, {args.rounds} rounds of F12 and grim "
          f"in turn, {args.floor_rounds} of the floor")
    print(f"  measured on: {machine()}")
    ratios = Table()
    ratio = capture / floor["floor-after-idle"]
    ratios.add("capture part / floor after 500 ms asleep", f"{ratio:.2f}x", f"<= {FLOOR_GOAL}x",
               ratio <= FLOOR_GOAL)
    ratios.add("  the same / floor back to back", f"{capture / floor['floor']:.2f}x")
    ratios.add("capture part / grim -t ppm as a process",
               f"{capture / figures['grim, PPM']:.2f}x")
    ratios.print("Ratios")
    table = Table()
    shown = floating_starts["shown"]
    table.add("exec -> first frame with the window on the screen (floating)", f"{shown:.1f} ms",
              f"<= {START_GOAL_MS} ms", shown <= START_GOAL_MS)
    table.add("  exec -> window new in sway's tree (its first buffer committed)",
              f"{floating_starts['new']:.1f} ms")
    table.add("  exec -> first frame, tiled over the output (sway's own way)",
              f"{tiled['shown']:.1f} ms")
    table.add("  before the exec: the bench's fork and change of user",
              f"{floating_starts['spawn']:.1f} ms")
    table.add("F12 -> file complete, real program", f"{figures['F12 -> file']:.1f} ms")
    table.add(f"  capture part (after the {HIDE_MS} ms hide)", f"{capture:.1f} ms")
    table.add("floor (kept screencopy buffer and band, same rows and writer), after 500 ms asleep",
              f"{floor['floor-after-idle']:.1f} ms")
    table.add("  of which the screencopy", f"{floor['copy-after-idle']:.1f} ms")
    table.add("  the same back to back", f"{floor['floor']:.1f} ms")
    table.add("grim -t ppm (process start -> end)", f"{figures['grim, PPM']:.1f} ms")
    uss, x11_uss = figures["idle_uss"] / MIB, x11["uss"] / MIB
    table.add("idle program, USS (floating)", f"{uss:.1f} MiB",
              f"<= X11 build's {x11_uss:.1f} MiB", uss <= x11_uss)
    table.add("idle program, RSS (floating)", f"{figures['idle_rss'] / MIB:.1f} MiB",
              f"(X11 build's {x11['rss'] / MIB:.1f} MiB)")
    table.add("  the same tiled: USS, RSS",
              f"{tiled['idle']['uss'] / MIB:.1f} MiB, {tiled['idle']['rss'] / MIB:.1f} MiB")
    table.add(f"wake-ups in {REST} s waiting for a key", str(figures["wakeups"]), "0",
              figures["wakeups"] == 0)
    table.print("Figures")
    print("  (the first frame is sway's own stamp on the output's commit that showed the window; "
          "the X11 build's memory is the same program's on Xvfb of the same size)")


def main() -> int:
    parser = size_parser(__doc__)
    parser.add_argument("--rounds", type=int, default=7, help="rounds of F12 and grim")
    parser.add_argument("--floor-rounds", type=int, default=15, help="rounds of the floor")
    parser.add_argument("--starts", type=int, default=STARTS, help="starts timed to the screen")
    parser.add_argument("--exe", type=Path, default=TOP / "build/linux/bin" / TITLE,
                        help="the program to measure")
    return each_size(parser.parse_args(), bench_size)


if __name__ == "__main__":
    sys.exit(main())
