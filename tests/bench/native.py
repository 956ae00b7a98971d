#!/usr/bin/python3
"""Figures of the native (X11) build on a virtual display of each size: first the ratios, then a
table of the absolute figures with each goal beside its figure, after a line that says what
machine measured them. Figures, not a test: nothing here passes or fails.

    /usr/bin/python3 tests/bench/native.py [--rounds 15] [--wine build/bench]

Per screen size: the capture-and-write path against a floor (capture_bench), the real program's
F12 -> file against scrot, maim, ImageMagick's import and xwd as processes, one round of each in
turn, the waiting program's memory and wake-ups, and the time from start to its mapped window.
With --wine, the Windows build's capture figure from capture_bench.exe's output saved as
<dir>/wine-WxH.txt goes beside the native one.
"""

from __future__ import annotations

import argparse
import ctypes
import os
import platform
import re
import select
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path
from typing import Optional

import Xlib.display
import Xlib.X
import Xlib.XK
from Xlib.ext import xtest

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "e2e"))

from xdisplay import Display, stop_process, wait_until  # noqa: E402

TOP = Path(__file__).resolve().parents[2]
TITLE = "Снимарь"
HIDE_MS = 500  # the program's timer between hiding its window and the capture
MIB = 2**20


class ClosedFiles:
    """Files of one folder closed after writing, as inotify reports them: the moment a file is
    complete, without polling."""

    IN_CLOSE_WRITE = 0x8

    def __init__(self, folder: Path):
        libc = ctypes.CDLL(None, use_errno=True)
        self.fd = libc.inotify_init1(os.O_CLOEXEC)
        if self.fd < 0 or libc.inotify_add_watch(self.fd, bytes(folder), self.IN_CLOSE_WRITE) < 0:
            raise OSError(ctypes.get_errno(), "inotify")

    def wait(self, timeout: float = 30) -> float:
        """The monotonic time at which the next file was closed after writing."""
        if not select.select([self.fd], [], [], timeout)[0]:
            raise TimeoutError("no file was written")
        when = time.monotonic()
        os.read(self.fd, 4096)
        return when

    def close(self) -> None:
        os.close(self.fd)


def median_ms(times: list[float]) -> float:
    return statistics.median(times) * 1000


def proc_status(pid: int) -> tuple[dict[str, int], int]:
    """USS (its own pages alone), PSS (shared ones divided among their users: it depends on who
    else runs) and RSS in bytes, and the context switches of all its threads so far."""
    memory = {}
    for line in Path(f"/proc/{pid}/smaps_rollup").read_text().splitlines()[1:]:
        key, value = line.split(":", 1)
        memory[key] = int(value.split()[0]) * 1024
    switches = 0
    for task in Path(f"/proc/{pid}/task").iterdir():
        for line in (task / "status").read_text().splitlines():
            if "ctxt_switches:" in line:  # voluntary and not
                switches += int(line.split()[1])
    uss = memory["Private_Clean"] + memory["Private_Dirty"]
    return {"uss": uss, "pss": memory["Pss"], "rss": memory["Rss"]}, switches


def machine() -> str:
    """What measured: the processor, its cores, the memory and how busy it was."""
    model = next((line.split(":", 1)[1].strip()
                  for line in Path("/proc/cpuinfo").read_text().splitlines()
                  if line.startswith("model name")), platform.machine())
    memory = next(int(line.split()[1]) for line in Path("/proc/meminfo").read_text().splitlines()
                  if line.startswith("MemTotal:"))
    load = ", ".join(f"{value:.2f}" for value in os.getloadavg())
    return (f"{model}, {os.cpu_count()} cores, {memory / 2**20:.1f} GiB, "
            f"{platform.system()} {platform.release()}; load average {load}")


class NativeProgram:
    """The program started in a folder of its own on the display, stopped by PID."""

    def __init__(self, display: Display, folder: Path, env: Optional[dict[str, str]] = None):
        env = {**display.env(), **(env or {})}
        # The display is an X one: under Wayland the program would ask the desktop's portal.
        env.pop("WAYLAND_DISPLAY", None)
        env.pop("XDG_SESSION_TYPE", None)
        self.display = display
        self.proc = subprocess.Popen([str(TOP / "build/linux/bin" / TITLE)], cwd=folder, env=env,
                                     stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                     stderr=subprocess.DEVNULL, start_new_session=True)

    def window(self):
        def found():
            if self.proc.poll() is not None:
                raise RuntimeError(f"the program ended with {self.proc.returncode}")
            return next((w for w in self.display.find_windows(TITLE, lambda p: p == self.proc.pid)
                         if w.viewable()), None)

        return wait_until(found, 30, "the program's window")

    def stop(self) -> None:
        stop_process(self.proc)


def time_to_mapped_window(display: Display, starts: int) -> float:
    """Median seconds from starting the program to the MapNotify of its window."""
    x = Xlib.display.Display(display.name)
    root = x.screen().root
    root.change_attributes(event_mask=Xlib.X.SubstructureNotifyMask)
    pid_atom = x.intern_atom("_NET_WM_PID")
    times = []
    with tempfile.TemporaryDirectory() as folder:
        for _ in range(starts):
            while x.pending_events():
                x.next_event()
            start = time.monotonic()
            program = NativeProgram(display, Path(folder))
            try:
                mapped = None
                while mapped is None:
                    if not select.select([x.fileno()], [], [], 30)[0]:
                        raise TimeoutError("the program's window was never mapped")
                    while x.pending_events() and mapped is None:
                        event = x.next_event()
                        when = time.monotonic()
                        if event.type == Xlib.X.CreateNotify and event.parent == root:
                            # Its map request goes through the window manager first, so it
                            # cannot have been mapped yet.
                            event.window.change_attributes(event_mask=Xlib.X.StructureNotifyMask)
                        elif event.type == Xlib.X.MapNotify and event.event == event.window:
                            owner = event.window.get_full_property(pid_atom,
                                                                   Xlib.X.AnyPropertyType)
                            if owner and owner.value[0] == program.proc.pid:
                                mapped = when
                times.append(mapped - start)
            finally:
                program.stop()
    x.close()
    return statistics.median(times)


class Keyboard:
    """F12 pressed as XTEST events from a connection of our own: no process to start first."""

    def __init__(self, display: Display):
        self.x = Xlib.display.Display(display.name)
        self.code = self.x.keysym_to_keycode(Xlib.XK.string_to_keysym("F12"))

    def press_f12(self) -> float:
        """The monotonic time of the press."""
        when = time.monotonic()
        xtest.fake_input(self.x, Xlib.X.KeyPress, self.code)
        self.x.sync()
        xtest.fake_input(self.x, Xlib.X.KeyRelease, self.code)
        self.x.sync()
        return when

    def close(self) -> None:
        self.x.close()


def tool_run(command: list[str], display: Display) -> float:
    """Seconds from fork+exec of a screenshot tool to its end, its file written."""
    start = time.monotonic()
    subprocess.run(command, env=display.env(), stdin=subprocess.DEVNULL,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
    return time.monotonic() - start


TOOLS = {
    "scrot, BMP": lambda path: ["scrot", "-o", f"{path}.bmp"],
    "scrot, PNG": lambda path: ["scrot", "-o", f"{path}.png"],
    "maim, BMP": lambda path: ["maim", "-f", "bmp", f"{path}.bmp"],
    "maim, PNG": lambda path: ["maim", "-f", "png", f"{path}.png"],
    "import, BMP": lambda path: ["import", "-silent", "-window", "root", f"{path}.bmp"],
    "xwd, XWD": lambda path: ["xwd", "-root", "-silent", "-out", f"{path}.xwd"],
}


def measure_program(display: Display, rounds: int) -> dict[str, float]:
    """The waiting program's memory and wake-ups; then its F12 -> file alternated with the tools,
    and its memory after those captures."""
    figures: dict[str, float] = {}
    with tempfile.TemporaryDirectory() as shots, tempfile.TemporaryDirectory() as others:
        closed = ClosedFiles(Path(shots))
        keyboard = Keyboard(display)
        program = NativeProgram(display, Path(shots))
        try:
            window = program.window().activate()
            time.sleep(2)  # let start-up settle before counting
            idle, before = proc_status(program.proc.pid)
            time.sleep(10)
            _, after = proc_status(program.proc.pid)
            figures.update({f"idle_{kind}": size for kind, size in idle.items()})
            figures["wakeups"] = after - before

            runs: dict[str, list[float]] = {name: [] for name in ["F12 -> file", *TOOLS]}
            for _ in range(rounds):
                window.activate()
                pressed = keyboard.press_f12()
                runs["F12 -> file"].append(closed.wait() - pressed)
                window.wait_viewable()
                for name, command in TOOLS.items():
                    runs[name].append(tool_run(command(Path(others) / "shot"), display))
                for folder in (shots, others):
                    for file in Path(folder).iterdir():
                        file.unlink()
            time.sleep(1)
            later, _ = proc_status(program.proc.pid)
            figures.update({f"after_{kind}": size for kind, size in later.items()})
            figures.update({name: median_ms(times) for name, times in runs.items()})
        finally:
            program.stop()
            keyboard.close()
            closed.close()
    return figures


def first_and_later_shots(display: Display, starts: int) -> tuple[float, float]:
    """Median F12 -> file of a fresh program's first shot, and of its second: what the first
    capture costs more than the others (the surface made, pages touched)."""
    firsts, seconds = [], []
    with tempfile.TemporaryDirectory() as shots:
        closed = ClosedFiles(Path(shots))
        keyboard = Keyboard(display)
        try:
            for _ in range(starts):
                program = NativeProgram(display, Path(shots))
                try:
                    window = program.window().activate()
                    time.sleep(2)  # let start-up settle, as a user's first key comes later
                    for times in (firsts, seconds):
                        window.activate()
                        pressed = keyboard.press_f12()
                        times.append(closed.wait() - pressed)
                        window.wait_viewable()
                finally:
                    program.stop()
                for file in Path(shots).iterdir():
                    file.unlink()
        finally:
            keyboard.close()
            closed.close()
    return median_ms(firsts), median_ms(seconds)


def capture_bench(display: Display, rounds: int) -> dict[str, float]:
    """Median ms of the program's capture-and-write path, of the floor (also after 500 ms asleep,
    "floor-after-idle"), and of the row conversion alone at each frame size ("rows-WxH")."""
    with tempfile.TemporaryDirectory() as folder:
        out = subprocess.run([str(TOP / "build/linux/tests/bench/capture_bench"), str(rounds),
                              folder], env=display.env(), capture_output=True, text=True,
                             check=True).stdout
    return {name: float(value) for name, value in
            (line.split() for line in out.splitlines()[1:])}


def wine_figure(folder: Optional[Path], size: str) -> Optional[float]:
    """The Windows build's later-capture median from capture_bench.exe's saved output."""
    if folder is None or not (folder / f"wine-{size}.txt").exists():
        return None
    found = re.search(r"later captures \(median\)\s+([\d.]+) ms",
                      (folder / f"wine-{size}.txt").read_text())
    return float(found.group(1)) if found else None


class Table:
    def __init__(self):
        self.rows: list[tuple[str, str, str, str]] = []

    def add(self, figure: str, value: str, goal: str = "", met: Optional[bool] = None) -> None:
        self.rows.append((figure, value, goal, "" if met is None else ("yes" if met else "NO")))

    def print(self, title: str) -> None:
        print(f"\n{title}")
        header = ("figure", "value", "goal", "met")
        widths = [max(len(row[i]) for row in [header, *self.rows]) for i in range(4)]
        for row in [header, *self.rows]:
            print("  " + "  ".join(cell.ljust(width) for cell, width in zip(row, widths))
                  .rstrip())


def bench_size(width: int, height: int, args) -> None:
    size = f"{width}x{height}"
    frame = width * height * 4
    with Display(width, height) as display, display.patterned_root():
        bench = capture_bench(display, args.rounds)
        figures = measure_program(display, args.tool_rounds)
        mapped = time_to_mapped_window(display, args.starts)
        first, second = first_and_later_shots(display, args.starts)
    program_ms, floor_ms = bench["program"], bench["floor"]
    f12 = figures["F12 -> file"]
    capture = f12 - HIDE_MS  # what a key costs past the program's own wait
    wine = wine_figure(args.wine, size)

    print(f"\nNative build, screen {size}: medians of {args.rounds} rounds (capture), "
          f"{args.tool_rounds} (F12 and each tool in turn), {args.starts} starts")
    print(f"  measured on: {machine()}")
    ratios = Table()
    ratios.add("capture-and-write: program / floor", f"{program_ms / floor_ms:.2f}x", "<= 1.5x",
               program_ms / floor_ms <= 1.5)
    ratios.add("F12 -> file past the hide / floor", f"{capture / floor_ms:.2f}x", "<= 1.1x",
               capture <= 1.1 * floor_ms)
    ratios.add("  the same / floor after 500 ms asleep, as the key's shot is",
               f"{capture / bench['floor-after-idle']:.2f}x")
    ratios.add("first shot after start / second, less the hide",
               f"{(first - HIDE_MS) / (second - HIDE_MS):.2f}x", "<= 1.1x",
               first - HIDE_MS <= 1.1 * (second - HIDE_MS))
    if wine is not None:
        ratios.add("capture-and-write: Windows build under Wine / native",
                   f"{wine / program_ms:.1f}x")
    for name in TOOLS:
        ratios.add(f"F12 -> file past the hide / {name} as a process",
                   f"{capture / figures[name]:.2f}x")
    ratios.print("Ratios")

    table = Table()
    table.add("capture-and-write, program's path", f"{program_ms:.1f} ms")
    table.add("capture-and-write, floor (kept XShm segment and band, same rows and writer)",
              f"{floor_ms:.1f} ms")
    table.add("  the same after 500 ms asleep (what waking the program and the server costs)",
              f"{bench['floor-after-idle']:.1f} ms")
    for name, ms in bench.items():
        if name.startswith("rows-"):
            table.add(f"  32-bit rows of a {name[5:]} frame to BMP rows", f"{ms:.2f} ms")
    table.add("capture-and-write, Windows build under Wine",
              "not run" if wine is None else f"{wine:.1f} ms")
    table.add("F12 -> file complete, real program", f"{f12:.1f} ms")
    table.add(f"  after the {HIDE_MS} ms hide", f"{capture:.1f} ms")
    table.add(f"  first shot after start, less the hide ({args.starts} starts)",
              f"{first - HIDE_MS:.1f} ms")
    table.add("  second shot after start, less the hide", f"{second - HIDE_MS:.1f} ms")
    for name in TOOLS:
        table.add(f"{name} (process start -> end)", f"{figures[name]:.1f} ms")
    idle = figures["idle_pss"] / MIB
    table.add("idle program, USS", f"{figures['idle_uss'] / MIB:.1f} MiB")
    table.add("idle program, RSS", f"{figures['idle_rss'] / MIB:.1f} MiB")
    table.add("idle program, PSS", f"{idle:.1f} MiB", "<= 4 MiB", idle <= 4)
    table.add("wake-ups in 10 s waiting for a key", str(figures["wakeups"]), "0",
              figures["wakeups"] == 0)
    for kind in ("uss", "rss"):
        limit = (figures[f"idle_{kind}"] + 1.1 * frame) / MIB
        after = figures[f"after_{kind}"] / MIB
        table.add(f"{kind.upper()} after {args.tool_rounds} captures (frame {frame / MIB:.1f} MiB)",
                  f"{after:.1f} MiB", f"<= idle + 1.1 frames = {limit:.1f}", after <= limit)
    table.add("start -> window mapped", f"{mapped * 1000:.1f} ms", "<= 40 ms", mapped <= 0.040)
    table.print("Figures")
    print("  (PSS divides shared pages among whoever maps them, so it depends on what else runs;"
          " the capture surface is a segment the X server maps too)")


def size_parser(doc: str) -> argparse.ArgumentParser:
    """The command line of a bench run at each of --sizes (WxH): the first line of its doc
    describes it."""
    parser = argparse.ArgumentParser(description=doc.split("\n")[0])
    parser.add_argument("--sizes", nargs="+", default=["1920x1080", "3840x2160"])
    return parser


def each_size(args: argparse.Namespace, bench) -> int:
    """Runs bench(width, height, args) at each size asked for."""
    for size in args.sizes:
        width, height = (int(n) for n in size.lower().split("x"))
        bench(width, height, args)
    return 0


def main() -> int:
    parser = size_parser(__doc__)
    parser.add_argument("--rounds", type=int, default=15, help="capture-and-write rounds")
    parser.add_argument("--tool-rounds", type=int, default=7, help="F12 and tool rounds")
    parser.add_argument("--starts", type=int, default=9, help="starts timed to the window")
    parser.add_argument("--wine", type=Path, help="folder of capture_bench.exe's saved output")
    return each_size(parser.parse_args(), bench_size)


if __name__ == "__main__":
    sys.exit(main())
