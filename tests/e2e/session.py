#!/usr/bin/python3
"""Runs a command with a test display (Xvfb and openbox) and, for the Windows build, a warm Wine
server, or, for the native one, a session bus; then stops them.

    /usr/bin/python3 tests/e2e/session.py --prefix build/wineprefix -- ctest --preset windows
    /usr/bin/python3 tests/e2e/session.py --locpath build/locales -- ctest --preset linux

The command gets DISPLAY, LC_ALL and LOCPATH; with Wine also WINEPREFIX, WINEDEBUG and
WINEDLLOVERRIDES, natively DBUS_SESSION_BUS_ADDRESS. The tests' fixtures find the display, the
prefix, the locales and the bus in SNIMAR_DISPLAY, SNIMAR_WINEPREFIX, SNIMAR_LOCPATH and
SNIMAR_DBUS. The unit tests run on that display; CTest's end-to-end modules take only the locales
and, for Wine, a copy of the prefix, and start a display of their own each, so that they run side
by side (tests/e2e/CMakeLists.txt). The exit code is the command's. Everything is stopped by PID,
Ctrl+C included.
"""

from __future__ import annotations

import argparse
import contextlib
import os
import signal
import subprocess
import sys
import tempfile
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))

from locales import ensure_locale  # noqa: E402  (the folder is put on the path just above)
from trayhosts import SessionBus  # noqa: E402
from wineprefix import WinePrefix  # noqa: E402
from xdisplay import Display, wait_until  # noqa: E402


def interrupted(signum, frame):
    raise KeyboardInterrupt


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--build", choices=["windows", "linux"],
                        help="which build the command runs: Wine's services or a session bus "
                             "(default: windows with --prefix, else linux)")
    parser.add_argument("--prefix", help="Wine prefix (created if missing; the Windows build)")
    parser.add_argument("--locpath", help="folder of generated locales (<prefix>-locales)")
    parser.add_argument("--locale", default="ru_RU.UTF-8", help="LC_ALL of the command")
    parser.add_argument("--size", default="1280x800", help="screen size WxH")
    parser.add_argument("--log-dir", type=Path, help="keep the Xvfb and openbox logs here")
    parser.add_argument("--announce", action="store_true",
                        help="say on which display the command runs and how to press F12")
    parser.add_argument("command", nargs=argparse.REMAINDER, help="-- CMD ARGS...")
    args = parser.parse_args()
    command = args.command[1:] if args.command[:1] == ["--"] else args.command
    if not command:
        parser.error("no command after --")
    width, height = (int(n) for n in args.size.lower().split("x"))

    wine = (args.build or ("windows" if args.prefix else "linux")) == "windows"
    if wine and not args.prefix:
        parser.error("the Windows build needs --prefix")
    if not wine and not args.locpath:
        parser.error("the native build needs --locpath")

    # A Ctrl+C reaches the whole process group, the command too: it ends, and so do we, in
    # order. SIGTERM (ctest's time-out, a kill) is handled the same way.
    signal.signal(signal.SIGTERM, interrupted)
    prefix = WinePrefix(Path(args.prefix), args.locpath) if wine else None
    locales = prefix.locales if prefix else Path(args.locpath).absolute()
    for locale in {args.locale, "en_US.UTF-8"}:
        ensure_locale(locales, locale)
    if prefix:
        prefix.ensure_created()
    before = prefix.server_pid() if prefix else None
    child = None
    with contextlib.ExitStack() as stack:
        template = None
        if prefix:
            # The end-to-end modules copy the prefix for themselves: from this copy, which no
            # server runs in. A copy of the prefix itself, taken while its server saves the
            # registry, may be torn.
            template = Path(stack.enter_context(tempfile.TemporaryDirectory(
                prefix=f"{prefix.path.name}-", dir=prefix.path.parent))) / "template"
            subprocess.run(["cp", "-a", "--reflink=auto", str(prefix.path), str(template)],
                           check=True)
        display = stack.enter_context(Display(width, height, log_dir=args.log_dir,
                                              close_on_alt_f4=not wine))
        try:
            if prefix:
                prefix.start_server(display)
                env = prefix.env(args.locale, display.name)
                env.update(SNIMAR_WINEPREFIX=str(prefix.path),
                           SNIMAR_WINEPREFIX_TEMPLATE=str(template))
            else:
                bus = stack.enter_context(SessionBus())
                env = dict(os.environ, **bus.env, DISPLAY=display.name, LC_ALL=args.locale,
                           LOCPATH=str(locales), SNIMAR_DBUS=bus.address)
            env.update(SNIMAR_DISPLAY=display.name, SNIMAR_LOCPATH=str(locales))
            child = subprocess.Popen(command, env=env)
            if args.announce:
                # Once a window of the command has the focus, where key presses go.
                wait_until(lambda: child.poll() is not None or
                           (display.active_id() or -1) == display.focus_id(), 120,
                           "the program's window to take the focus")
                print(f"It runs on the virtual display {display.name} (no screen shows it). "
                      f"To press F12 in its window, which has the focus:\n"
                      f"    DISPLAY={display.name} xdotool key F12\n"
                      f"Ctrl+C ends it.", flush=True)
            code = child.wait()
            return 128 - code if code < 0 else code  # killed by a signal: as a shell says
        except KeyboardInterrupt:
            return 130
        finally:
            signal.signal(signal.SIGINT, signal.SIG_IGN)  # a second Ctrl+C cannot cut this short
            signal.signal(signal.SIGTERM, signal.SIG_IGN)
            if child is not None and child.poll() is None:
                child.terminate()
                try:
                    child.wait(30)
                except subprocess.TimeoutExpired:
                    child.kill()
                    child.wait()
            # Tests may have restarted the server meanwhile: whichever server began during the
            # run ends with it, with its Wine processes; one found running is left.
            if prefix and prefix.server_pid() not in (None, before):
                prefix.kill_server()

if __name__ == "__main__":
    sys.exit(main())
