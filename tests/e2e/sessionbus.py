"""A private D-Bus session bus: the native program puts its tray icon on it, and the tests' own
tray host listens there, away from the desktop's bus of whoever runs the tests."""

from __future__ import annotations

import select
import subprocess
import time

from xdisplay import DEFAULT_TIMEOUT, WaitTimeout, die_with_parent, stop_process


class SessionBus:
    """``dbus-daemon --session`` in the foreground, stopped by PID in ``close``."""

    def __init__(self):
        self.proc = subprocess.Popen(
            ["dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address"],
            stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
            start_new_session=True, preexec_fn=die_with_parent)
        try:
            self.address = self._read_address()
        except BaseException:
            self.close()
            raise

    def _read_address(self) -> str:
        # The daemon prints its address once it listens.
        text = b""
        deadline = time.monotonic() + DEFAULT_TIMEOUT
        while not text.endswith(b"\n"):
            if not select.select([self.proc.stdout], [], [],
                                 max(deadline - time.monotonic(), 0))[0]:
                raise WaitTimeout("dbus-daemon did not print its address")
            chunk = self.proc.stdout.read1(256)
            if not chunk:
                raise RuntimeError(f"dbus-daemon ended with {self.proc.wait()}")
            text += chunk
        return text.decode().strip()

    @property
    def pid(self) -> int:
        return self.proc.pid

    def env(self) -> dict[str, str]:
        return {"DBUS_SESSION_BUS_ADDRESS": self.address}

    def close(self) -> None:
        stop_process(self.proc)
        self.proc.stdout.close()

    def __enter__(self) -> "SessionBus":
        return self

    def __exit__(self, *exc) -> None:
        self.close()
