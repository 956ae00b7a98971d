#!/usr/bin/python3
"""Figures of the native build under Wayland, printed as a table with the goals beside them: on
one headless sway session (tests/e2e/wayland.py), the real program's F12 -> file complete, which
there copies the output from sway itself (wlr-screencopy), alternated in one run with a second
instance of the same program that cannot reach sway and so asks the desktop's portal, and with
grim writing the same output as PNG and as PPM (no compression: the least a one-shot tool does).
Ratios first, then the figures, after the machine. Figures, not a test: nothing here passes or
fails.

    /usr/bin/python3 tests/bench/native_wayland.py [--rounds 7] [--size 1920x1080] [--exe PATH]

--exe measures another build of the program (an older one, say).

The second instance is the same program in the same session, its WAYLAND_DISPLAY naming a socket
that does not exist (XDG_SESSION_TYPE still says Wayland): it finds no compositor to copy from and
takes the portal's picture, as on a desktop without a copy protocol.

The program and grim both run as the session's user, the program on sway's Xwayland display,
as the end-to-end tests start it. The file is complete when inotify reports it closed after
writing, as in native.py.
"""

from __future__ import annotations

import argparse
import subprocess
import sys
import tempfile
import time
from pathlib import Path

from native import HIDE_MS, TOP, ClosedFiles, Keyboard, Table, machine, median_ms

# native.py has put tests/e2e on the path.
from locales import ensure_locale  # noqa: E402
from program import TITLE, NativeProgram  # noqa: E402
from wayland import PORTAL_PICTURE, WaylandSession  # noqa: E402
from xdisplay import Display, wait_until  # noqa: E402

LOCALE = "ru_RU.UTF-8"
GOAL = 1.0  # the capture part against grim writing PPM, as a whole process
PORTAL_GOAL = 5.0  # the portal's capture part against the direct copy's
GRIMS = {"grim, PNG": "png", "grim, PPM": "ppm"}
DIRECT, PORTAL = "F12 -> file", "F12 -> file, portal"
# No socket of that name in the session's runtime folder: the connection fails at once.
NO_COMPOSITOR = "wayland-nowhere"


def grim_run(session: WaylandSession, kind: str, path: Path) -> float:
    """Seconds from fork+exec of grim, as the session's user, to its end, its file written."""
    start = time.monotonic()
    subprocess.run(["grim", "-t", kind, str(path)], env=session.env, cwd=session.home,
                   stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, check=True, **session.as_user())
    return time.monotonic() - start


def measure(session: WaylandSession, rounds: int, program_exe: Path) -> dict[str, list[float]]:
    """Seconds of each round: the program's F12 -> file on the direct copy, then on the portal,
    then grim; one round first uncounted, which starts what the portal starts on its first
    call."""
    locales = TOP / "build/locales"
    ensure_locale(locales, LOCALE)
    exe, places = session.install(program_exe, locales, LOCALE)
    # The session's folder is removed with it, and whatever is left in these.
    folders = {kind: session.give(Path(tempfile.mkdtemp(prefix="shots-", dir=session.folder)))
               for kind in (DIRECT, PORTAL)}
    others = session.give(Path(tempfile.mkdtemp(prefix="grim-", dir=session.folder)))
    # The X11 build under Xwayland: where sway answers, the program would otherwise be its own
    # client (native_sway.py has that one's figures).
    x11 = {**session.env, "SNIMAR_BACKEND": "x11"}
    envs = {DIRECT: x11,
            PORTAL: {**x11, "WAYLAND_DISPLAY": NO_COMPOSITOR, "XDG_SESSION_TYPE": "wayland"}}
    runs: dict[str, list[float]] = {DIRECT: [], PORTAL: [], **{name: [] for name in GRIMS}}
    with Display(attach=session.display) as xwayland:
        closed = {kind: ClosedFiles(folder) for kind, folder in folders.items()}
        keyboard = Keyboard(xwayland)
        programs = {}
        try:
            for kind in (DIRECT, PORTAL):
                programs[kind] = NativeProgram(exe, xwayland, folders[kind], session.logs, places,
                                               locale=LOCALE, env=envs[kind],
                                               popen=session.as_user())
            windows = {kind: program.wait_for_window() for kind, program in programs.items()}
            for round_ in range(rounds + 1):
                shots = {}
                for kind, window in windows.items():
                    window.activate()
                    pressed = keyboard.press_f12()
                    shots[kind] = closed[kind].wait() - pressed
                    window.wait_viewable()
                    # Through the portal, the program removes its picture last: then it is done.
                    wait_until(lambda: not PORTAL_PICTURE.exists(), 30,
                               "the portal's picture gone")
                grims = {name: grim_run(session, kind, others / f"shot.{kind}")
                         for name, kind in GRIMS.items()}
                for program in programs.values():
                    if program.error_texts():
                        raise RuntimeError(f"the program showed {program.error_texts()}")
                for folder in (*folders.values(), others):
                    for file in folder.iterdir():
                        file.unlink()
                if round_:
                    for name, seconds in {**shots, **grims}.items():
                        runs[name].append(seconds)
        finally:
            for program in programs.values():
                program.stop()
            keyboard.close()
            for files in closed.values():
                files.close()
    return runs


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--size", default="1920x1080", help="the session's output")
    parser.add_argument("--rounds", type=int, default=7, help="rounds of F12 and grim")
    parser.add_argument("--exe", type=Path, default=TOP / "build/linux/bin" / TITLE,
                        help="the program to measure")
    args = parser.parse_args()
    width, height = (int(n) for n in args.size.lower().split("x"))

    with WaylandSession(width, height) as session:
        runs = measure(session, args.rounds, args.exe)

    f12 = median_ms(runs[DIRECT])
    capture = median_ms([t - HIDE_MS / 1000 for t in runs[DIRECT]])
    portal_f12 = median_ms(runs[PORTAL])
    portal = median_ms([t - HIDE_MS / 1000 for t in runs[PORTAL]])
    print(f"\nNative build under Wayland (headless sway, Xwayland), output {width}x{height}: "
          f"medians of {args.rounds} rounds, F12 on the direct copy, F12 on the portal and each "
          f"grim in turn, after one uncounted")
    print(f"  measured on: {machine()}")
    ratios = Table()
    ratio = portal / capture
    ratios.add("portal / direct copy, capture parts", f"{ratio:.2f}x", f">= {PORTAL_GOAL}x",
               ratio >= PORTAL_GOAL)
    for name in GRIMS:
        ratio = capture / median_ms(runs[name])
        goal = name == "grim, PPM"
        ratios.add(f"capture part / {name} as a process", f"{ratio:.2f}x",
                   f"<= {GOAL}x" if goal else "", ratio <= GOAL if goal else None)
    ratios.print("Ratios")
    table = Table()
    table.add("F12 -> file complete, real program", f"{f12:.1f} ms")
    table.add(f"  capture part (after the {HIDE_MS} ms hide)", f"{capture:.1f} ms")
    table.add("F12 -> file complete, same program on the portal", f"{portal_f12:.1f} ms")
    table.add(f"  capture part (after the {HIDE_MS} ms hide)", f"{portal:.1f} ms")
    for name in GRIMS:
        table.add(f"{name} (process start -> end)", f"{median_ms(runs[name]):.1f} ms")
    table.print("Figures")
    print("  (the program copies the output from sway into shared memory and writes the BMP; on "
          "the portal, whose wlroots back end runs grim itself, PNG to /tmp, it reads that)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
