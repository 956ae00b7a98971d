"""scripts/run as an ordinary user (root runs it as nobody), on a machine where everything it
needs is installed, from a fresh copy of the sources and with no desktop: it builds the program,
starts it on a virtual display of its own, says how to press F12 once the window has the focus,
and a key press so made writes the first shot, black, into the folder it was started from. It
asks no installer for anything (sudo and apt-get are stand-ins that record their calls); as root
it also runs with no network at all. Ctrl+C then ends it and all it started."""

from __future__ import annotations

import os
import re
import select
import signal
import subprocess
import tempfile
import time
from pathlib import Path

import psutil

from tree import copy_sources, hand_over, run_as_user

INSTALLERS = ("sudo", "apt-get", "apt", "aptitude")
STARTED = 600  # s: a fresh build, then the program's window


def read_until(proc: subprocess.Popen, pattern: str, seconds: float) -> tuple[str, re.Match]:
    """What the process printed up to the first line that matches ``pattern``."""
    output, deadline = "", time.monotonic() + seconds
    while True:
        match = re.search(pattern, output)
        if match:
            return output, match
        left = deadline - time.monotonic()
        assert left > 0 and proc.poll() is None, f"no {pattern!r} in:\n{output}"
        ready, _, _ = select.select([proc.stdout], [], [], left)
        if ready:
            chunk = os.read(proc.stdout.fileno(), 65536).decode(errors="replace")
            if not chunk:  # it closed its output: it is ending
                proc.wait(30)
            output += chunk


def shots(folder: Path) -> list[Path]:
    return sorted(folder.glob("*.jpeg"))


def test_an_ordinary_user_s_run_builds_starts_and_takes_a_shot():
    with tempfile.TemporaryDirectory(prefix="snimar-run-") as scratch:
        scratch = Path(scratch)
        os.chmod(scratch, 0o755)
        sources = copy_sources(scratch / "snimar")
        shims, calls, home, work = (scratch / name for name in ("shims", "calls", "home", "work"))
        for folder in (shims, calls, home, work):
            folder.mkdir()
        for name in INSTALLERS:
            shim = shims / name
            shim.write_text(f'#!/bin/sh\necho "{name} $*" >>"{calls}/{name}"\nexit 1\n')
            shim.chmod(0o755)
        hand_over(scratch)

        # Not a trace of a desktop: no display, no Wayland, no session bus.
        env = {"PATH": f"{shims}:/usr/bin:/bin", "HOME": str(home), "LANG": "C.UTF-8"}
        # Offline: a network namespace of its own, and a /tmp/.X11-unix of its own with it. Its
        # X server picks a number free in that namespace, and would otherwise take that
        # number's socket file from the server holding the number on the machine (a test
        # desktop's Xwayland, the same user's), and remove it when it ends.
        offline = ["unshare", "--net", "--mount", "sh", "-c",
                   'mount -t tmpfs -o mode=1777 tmpfs /tmp/.X11-unix && exec "$@"', "sh"] \
            if os.geteuid() == 0 else []
        proc = subprocess.Popen([*offline, *run_as_user(), str(sources / "scripts/run")],
                                cwd=work, env=env, stdin=subprocess.DEVNULL,
                                stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                start_new_session=True)
        try:
            output, match = read_until(proc, r"\n +DISPLAY=(:\d+) xdotool key F12\n", STARTED)
            assert "No desktop session" in output
            assert shots(work) == []

            # In its network namespace: display names are also abstract sockets, which are per
            # namespace, and outside it the same name may well be another server's.
            inside = ["nsenter", f"--net=/proc/{proc.pid}/ns/net"] if offline else []
            subprocess.run([*inside, "xdotool", "key", "F12"], env={"DISPLAY": match[1]},
                           check=True, timeout=30)
            deadline = time.monotonic() + 60
            while not shots(work):  # a shot appears whole, under its final name, or not at all
                assert time.monotonic() < deadline and proc.poll() is None, output
                time.sleep(0.1)
            data = shots(work)[0].read_bytes()
            assert data[:2] == b"BM" and int.from_bytes(data[2:6], "little") == len(data)
            width, height = (int.from_bytes(data[i:i + 4], "little", signed=True)
                             for i in (18, 22))
            assert (width, abs(height)) == (1280, 800)
            pixels = data[int.from_bytes(data[10:14], "little"):]
            assert pixels.count(0) == len(pixels), "the first shot on a bare display is black"

            os.killpg(proc.pid, signal.SIGINT)  # Ctrl+C in its terminal
            assert proc.wait(60) == 130
        finally:
            if proc.poll() is None:
                os.killpg(proc.pid, signal.SIGKILL)
                proc.wait()
            left = [p for p in psutil.process_iter(["pid"]) if _session(p.pid) == proc.pid]
            for p in left:
                p.kill()
        assert left == [], "still running after Ctrl+C: " + ", ".join(map(str, left))
        assert [p.read_text() for p in calls.iterdir()] == [], "an installer was called"


def _session(pid: int) -> int:
    try:
        return os.getsid(pid)
    except OSError:
        return -1
