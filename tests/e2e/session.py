#!/usr/bin/env python3
"""Runs a command inside a test display and a warm Wine prefix, then stops both.

    python3 tests/e2e/session.py --prefix build/windows/wineprefix --locale ru_RU.UTF-8 -- ctest ...

The command gets DISPLAY, WINEPREFIX, LOCPATH, LC_ALL, WINEDEBUG, WINEDLLOVERRIDES and the
SNIMAR_DISPLAY / SNIMAR_WINEPREFIX / SNIMAR_LOCPATH variables through which tests written with
harness.py share this display and prefix. The exit code is the command's.
"""

from __future__ import annotations

import argparse
import signal
import subprocess
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))

import harness  # noqa: E402  (the folder is put on the path just above)


def parse_args(argv: list[str]) -> argparse.Namespace:
    parser = argparse.ArgumentParser(
        description="Run CMD with an Xvfb+openbox display and a running Wine server.")
    parser.add_argument("--prefix", help="Wine prefix folder (created if missing; default "
                        f"${harness.ENV_WINEPREFIX})")
    parser.add_argument("--locpath", help="folder for generated locales (default "
                        "<prefix>-locales)")
    parser.add_argument("--locale", default="ru_RU.UTF-8", help="LC_ALL for CMD")
    parser.add_argument("--extra-locale", action="append", default=["en_US.UTF-8"],
                        help="more locales to generate for the tests (repeatable)")
    parser.add_argument("--size", default="1280x800", help="screen size WxH")
    parser.add_argument("--depth", type=int, default=24, help="screen depth in bits")
    parser.add_argument("--first-display", type=int, default=140,
                        help="first X display number to try")
    parser.add_argument("--log-dir", help="keep Xvfb and openbox logs here")
    parser.add_argument("command", nargs=argparse.REMAINDER, help="-- CMD ARGS...")
    args = parser.parse_args(argv)
    if args.command and args.command[0] == "--":
        args.command = args.command[1:]
    if not args.command:
        parser.error("no command given after --")
    return args


def run_command(command: list[str], env: dict[str, str]) -> int:
    """Runs the command in the foreground; SIGTERM to us is passed on to it."""
    child = subprocess.Popen(command, env=env)

    def forward(signum, _frame):
        if child.poll() is None:
            child.send_signal(signum)

    previous = signal.signal(signal.SIGTERM, forward)
    try:
        while True:
            try:
                code = child.wait()
                return 128 - code if code < 0 else code  # killed by a signal: as a shell says
            except KeyboardInterrupt:
                # The terminal sent Ctrl-C to the whole process group, the child included:
                # wait for it to finish its own cleanup before ending ours.
                continue
    finally:
        signal.signal(signal.SIGTERM, previous)


def main(argv: list[str]) -> int:
    args = parse_args(argv)
    width, height = (int(part) for part in args.size.lower().split("x"))
    try:
        prefix = harness.WinePrefix(args.prefix, locpath=args.locpath)
    except harness.HarnessError as error:
        print(f"session.py: {error}", file=sys.stderr)
        return 2
    for locale in [args.locale, *args.extra_locale]:
        prefix.ensure_locale(locale)

    # attach=False: a nested session.py gets a display of its own.
    with harness.Session(width, height, args.depth, first_display=args.first_display,
                         attach=False, log_dir=args.log_dir) as session:
        prefix.ensure_created()
        before = prefix.server_pid()
        try:
            prefix.start_server(session)
            env = prefix.env(args.locale, session.display)
            env.update({
                harness.ENV_DISPLAY: session.display,
                harness.ENV_WINEPREFIX: str(prefix.path),
                harness.ENV_LOCPATH: str(prefix.locpath),
            })
            return run_command(args.command, env)
        finally:
            # The server may have been restarted by a test meanwhile: whichever server began
            # during the run ends with it, with its Wine processes; one found running is left.
            if prefix.server_pid() not in (None, before):
                prefix.kill_server()


if __name__ == "__main__":
    try:
        sys.exit(main(sys.argv[1:]))
    except KeyboardInterrupt:
        sys.exit(130)
