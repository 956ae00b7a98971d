"""What the tests' headless Wayland desktops share (sway in wayland.py, GNOME Shell in gnome.py):
everything runs as an unprivileged user, in a temporary folder of its own with its own
XDG_RUNTIME_DIR, HOME and TMPDIR, on a session bus of its own, and is stopped by PID in ``close``;
the desktop portal's frontend can be stopped and started again; the program is installed where
that user reads it.

A desktop adds how it starts (``_start_desktop``), its own picture of the screen (``screen``),
what of the screen it changes by itself (``differing``) and where its portal writes the pictures
it answers with (``portal_pictures``).

Run as a script by that user, it is also the tests' portal client:

    python3 wayland_desktop.py screenshot   ->  prints "<response> <uri>"
"""

from __future__ import annotations

import os
import pwd
import shutil
import subprocess
import sys
import tempfile
import time
from pathlib import Path

import numpy
import psutil

from trayhosts import BUS_CONFIG

HERE = Path(__file__).resolve().parent
USER = "nobody"
PORTAL = "org.freedesktop.portal.Desktop"
PORTAL_PATH = "/org/freedesktop/portal/desktop"
SCREENSHOT = "org.freedesktop.portal.Screenshot"
LIBEXEC = Path("/usr/libexec")


class WaylandDesktop:
    """``env`` is what a program needs to join the session (besides running as the user, with
    ``as_user``); ``display`` is the desktop's Xwayland display."""

    NAME = "desktop"  # in the folder's name
    CURRENT_DESKTOP = ""  # XDG_CURRENT_DESKTOP: which of the portal's back ends serve it

    def __init__(self, width: int = 1280, height: int = 800, timeout: float = 30):
        from xdisplay import wait_until  # one helper for waiting, when imported by the tests
        self._wait = wait_until
        self.width, self.height, self.timeout = width, height, timeout
        entry = pwd.getpwnam(USER)
        self.uid, self.gid = entry.pw_uid, entry.pw_gid
        self._procs: dict[str, subprocess.Popen] = {}
        self._logs: dict[str, object] = {}
        self.bus_address = ""
        self.wayland_display = self.display = ""
        # What the desktop shows where no window is (and, on GNOME, no top bar).
        self.background = numpy.asarray(background_picture(*self.pixels))
        self.folder = Path(tempfile.mkdtemp(prefix=f"snimar-{self.NAME}-"))
        try:
            self.folder.chmod(0o755)
            self.runtime = self._private("run")
            self.home = self._private("home")
            self.tmp = self._private("tmp")
            self.logs = self.folder / "logs"
            self.logs.mkdir()
            self.scripts = self._copy_scripts()
            self.background_file = self.folder / "background.png"
            background_picture(*self.pixels).save(self.background_file)
            self.background_file.chmod(0o644)
            self.started = time.monotonic()
            self.bus_address = self._start_bus("dbus-daemon", self.runtime / "bus")
            self._start_desktop()
            self.startup = time.monotonic() - self.started  # for the logs and the curious
        except BaseException:
            self.close()
            raise

    @property
    def pixels(self) -> tuple[int, int]:
        """The primary output's size in its own pixels (its mode, turned as it is turned): what
        a shot of it has."""
        return self.width, self.height

    # -- for a desktop to fill in -----------------------------------------------------------

    def _start_desktop(self) -> None:
        """Starts the compositor, its Xwayland and the portal (``start_portal`` last), and
        sets ``wayland_display`` and ``display``."""
        raise NotImplementedError

    def _desktop_env(self) -> dict[str, str]:
        """What a client needs besides the bus and the displays."""
        return {}

    def screen(self) -> numpy.ndarray:
        """The whole screen now, as the desktop itself pictures it: an RGB array."""
        raise NotImplementedError

    def portal_pictures(self) -> set[Path]:
        """The files the portal has written its pictures to and nobody removed."""
        raise NotImplementedError

    def keyboard(self, input_tool: Path):
        """A context: a keyboard of the desktop's own, whose ``press(*keys)`` presses and releases
        keys as the compositor's own device would, for the block; ``input_tool`` is the tests'
        Wayland input tool (tools/WaylandInput.c), for a desktop whose device is a client's."""
        raise NotImplementedError

    def bare_screen(self) -> numpy.ndarray:
        """``screen`` once it shows the background alone, as at the start: a window just closed
        can stay on the screen for a frame or more."""
        (screen,) = self._wait(self._bare, self.timeout, "the background alone on the screen")
        return screen

    def _bare(self) -> tuple[numpy.ndarray] | None:
        screen = self.screen()  # in a tuple: an array has no truth value for the wait
        return (screen,) if self.differing(screen, self.background) == 0 else None

    def differing(self, picture: numpy.ndarray, screen: numpy.ndarray) -> int:
        """Pixels that differ between a picture of the screen and ``screen``, but for what the
        desktop changes by itself."""
        return int(numpy.count_nonzero((picture[..., :3] != screen[..., :3]).any(axis=2)))

    # -- the session's user and folder --------------------------------------------------------

    def _private(self, name: str) -> Path:
        path = self.folder / name
        path.mkdir(mode=0o700)
        os.chown(path, self.uid, self.gid)
        return path

    @staticmethod
    def _readable(path: Path, text: str) -> None:
        """Writes a file the user reads, whatever the umask."""
        path.write_text(text)
        path.chmod(0o644)

    def _copy_scripts(self) -> Path:
        """The harness's modules, copied where the user can read them: the checkout may be one
        only its owner can enter (a 0700 folder, /root), and the user runs this file as the
        tests' portal client, with what it imports."""
        scripts = self.folder / "scripts"
        scripts.mkdir()
        scripts.chmod(0o755)  # whatever the umask
        for module in HERE.glob("*.py"):
            if module.name != "conftest.py" and not module.name.startswith("test_"):
                copy = scripts / module.name
                shutil.copyfile(module, copy)
                copy.chmod(0o644)
        return scripts

    def give(self, path: Path) -> Path:
        """Makes a file or folder the user's (a program's working folder). One that is the
        user's already is left as it is: it may have been made immutable since."""
        info = os.stat(path)
        if (info.st_uid, info.st_gid) != (self.uid, self.gid):
            os.chown(path, self.uid, self.gid)
        return path

    def install(self, exe: Path, locales: Path, locale: str) -> tuple[Path, Path]:
        """Copies the program and its locale where the user can read them (the build folder
        need not be): (executable, LOCPATH). Again for another locale, it adds that one."""
        installed = self.install_tool(exe)
        places = self.folder / "locales"
        shutil.copytree(Path(locales) / locale, places / locale, dirs_exist_ok=True)
        for path in [places, *places.rglob("*")]:
            path.chmod(0o755 if path.is_dir() else 0o644)
        return installed, places

    def install_tool(self, exe: Path) -> Path:
        """Copies an executable where the user can run it (once: a copy the user runs cannot
        be overwritten); its path there."""
        installed = self.folder / "bin" / Path(exe).name
        if installed.exists():
            return installed
        installed.parent.mkdir(exist_ok=True)
        installed.parent.chmod(0o755)
        shutil.copy2(exe, installed)
        installed.chmod(0o755)
        return installed

    def _base_env(self) -> dict[str, str]:
        # The sanitizers' settings reach a sanitized program here as anywhere else.
        sanitizers = {name: value for name, value in os.environ.items()
                      if name in ("ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS")}
        return {"PATH": "/usr/bin:/bin", "HOME": str(self.home), "USER": USER,
                "XDG_RUNTIME_DIR": str(self.runtime), "TMPDIR": str(self.tmp),
                "XDG_CURRENT_DESKTOP": self.CURRENT_DESKTOP, "LANG": "C.UTF-8", **sanitizers}

    @property
    def env(self) -> dict[str, str]:
        return {**self._base_env(), "DBUS_SESSION_BUS_ADDRESS": self.bus_address,
                "WAYLAND_DISPLAY": self.wayland_display, "DISPLAY": self.display,
                **self._desktop_env()}

    def as_user(self) -> dict[str, object]:
        """Popen options that run a child as the user; it gets SIGTERM if the test dies."""
        from xdisplay import die_with_parent  # after the change of user: it would be cleared
        return {"user": self.uid, "group": self.gid, "extra_groups": [],
                "preexec_fn": die_with_parent, "start_new_session": True}

    # -- starting -------------------------------------------------------------------------------

    def _spawn(self, name: str, argv: list[str], env: dict[str, str], **options):
        log = self._logs.get(name) or open(self.logs / f"{name}.log", "ab")
        self._logs[name] = log
        proc = subprocess.Popen(argv, env=env, cwd=self.home,
                                stdin=options.pop("stdin", subprocess.DEVNULL),
                                stdout=options.pop("stdout", log), stderr=log,
                                **self.as_user(), **options)
        self._procs[name] = proc
        return proc

    def log(self, name: str, tail: int = 3000) -> str:
        """The end of a process's output (stdout and stderr), ``tail`` characters of it."""
        try:
            return (self.logs / f"{name}.log").read_text(errors="replace")[-tail:]
        except FileNotFoundError:
            return ""

    def _until(self, name: str, condition, what: str):
        """Waits for a condition while the process ``name`` lives; its log on failure."""
        proc = self._procs[name]

        def check():
            if proc.poll() is not None:
                raise RuntimeError(f"{name} ended with {proc.returncode} before {what}:\n"
                                   f"{self.log(name)}")
            return condition()

        try:
            return self._wait(check, self.timeout, what)
        except AssertionError as failure:
            raise AssertionError(f"{failure}\n{name}'s log:\n{self.log(name)}") from None

    def _start_bus(self, name: str, socket: Path) -> str:
        """A dbus-daemon of the user's listening on ``socket``; its address."""
        config = self.folder / f"{name}.conf"
        self._readable(config, BUS_CONFIG.format(listen=f"unix:path={socket}"))
        bus = self._spawn(name, ["dbus-daemon", f"--config-file={config}", "--nofork",
                                 "--nopidfile", "--print-address=1"],
                          self._base_env(), stdout=subprocess.PIPE)
        # It prints the address once it accepts connections.
        address = bus.stdout.readline().decode().strip()
        if not address:
            raise RuntimeError(f"{name} ended with {bus.wait()}: {self.log(name)}")
        return address

    def _start_service(self, name: str, argv: list[str], bus_name: str,
                       env: dict[str, str] | None = None) -> None:
        """Starts a D-Bus service and waits for its name. The session's bus activates nothing:
        each service is the session's own, stopped by PID."""
        self._spawn(name, argv, env or self.env)
        self._until(name, lambda: self.has_owner(bus_name), bus_name)

    def start_portal(self) -> None:
        """Starts the portal's frontend (again) and waits until it offers Screenshot. The
        frontend takes only the back ends present when it starts."""
        self._spawn("portal", [str(LIBEXEC / "xdg-desktop-portal"), "--verbose"], self.env)
        self._until("portal", lambda: SCREENSHOT in self.portal_interfaces(),
                    f"the portal to offer {SCREENSHOT}")

    def stop_portal(self) -> None:
        """Stops the frontend by PID and waits until its name is gone from the bus."""
        from xdisplay import stop_process
        stop_process(self._procs.pop("portal"))
        self._wait(lambda: not self.has_owner(PORTAL), self.timeout, f"{PORTAL} to go")

    # -- looking at it ----------------------------------------------------------------------

    def run(self, *argv: str, timeout: float = 30, check: bool = True) -> str:
        """Runs a command as the user in the session; its output."""
        done = subprocess.run(argv, env=self.env, cwd=self.home, stdin=subprocess.DEVNULL,
                              capture_output=True, timeout=timeout, **self.as_user())
        if check and done.returncode:
            raise RuntimeError(f"{argv} ended with {done.returncode}: {done.stderr.decode()}")
        return done.stdout.decode()

    def has_owner(self, name: str) -> bool:
        return self.run("busctl", "--user", "status", name, check=False) != ""

    def portal_interfaces(self) -> list[str]:
        if not self.has_owner(PORTAL):
            return []
        text = self.run("busctl", "--user", "--list", "introspect", PORTAL, PORTAL_PATH,
                        check=False)
        return [line.split()[0] for line in text.splitlines() if " interface " in line]

    def portal_screenshot(self) -> tuple[int, str]:
        """Asks the portal for a picture (not interactive) as a client of the session would:
        its response code and the picture's URI."""
        code, _, uri = self.run("/usr/bin/python3", str(self.scripts / "wayland_desktop.py"),
                                "screenshot").strip().partition(" ")
        return int(code), uri

    # -- stopping ---------------------------------------------------------------------------

    def _stop_order(self) -> list[str]:
        """The last started first: the portal before its back ends, those before the
        compositor, the bus last."""
        return list(reversed(self._procs))

    def _stop_with_children(self, proc: subprocess.Popen) -> None:
        """Stops a process, then what it started and is still running (a compositor's
        Xwayland), each by PID. The process goes first, alone: one that ends its children
        itself does so in order, where an Xwayland ended at the same time may leave its lock
        and socket in /tmp."""
        from xdisplay import stop_process
        try:
            spawned = psutil.Process(proc.pid).children(recursive=True)
        except psutil.Error:
            spawned = []
        stop_process(proc)
        for child in spawned:
            try:
                child.terminate()
            except psutil.Error:
                continue
        for child in psutil.wait_procs(spawned, timeout=10)[1]:
            child.kill()

    def close(self) -> None:
        for name in self._stop_order():
            proc = self._procs.pop(name)
            self._stop_with_children(proc)
            if proc.stdout is not None:
                proc.stdout.close()
        for log in self._logs.values():
            log.close()
        self._logs.clear()
        shutil.rmtree(self.folder, ignore_errors=True)

    def __enter__(self) -> "WaylandDesktop":
        return self

    def __exit__(self, *exc) -> None:
        self.close()


def background_picture(width: int, height: int):
    """A picture no two places of which look alike: any shift, scaling or mirroring of a copy of
    the screen shows."""
    from PIL import Image
    ys, xs = numpy.mgrid[0:height, 0:width]
    pixels = numpy.stack([xs * 255 // max(width - 1, 1), ys * 255 // max(height - 1, 1),
                          (xs * 7 + ys * 13) % 256], axis=2).astype(numpy.uint8)
    return Image.fromarray(pixels)


def screenshot_call(timeout: float = 30) -> tuple[int, str]:
    """The portal's Screenshot call, waited for through its Request's Response signal."""
    import dbus
    import dbus.mainloop.glib
    from gi.repository import GLib

    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    loop = GLib.MainLoop()
    token = f"snimar_e2e_{os.getpid()}"
    sender = bus.get_unique_name()[1:].replace(".", "_")
    answer: list = [-1, ""]

    def on_response(code, results):
        answer[0], answer[1] = int(code), str(results.get("uri", ""))
        loop.quit()

    # Subscribed before the call: the answer may come before the call returns.
    bus.add_signal_receiver(on_response, "Response", "org.freedesktop.portal.Request", PORTAL,
                            f"{PORTAL_PATH}/request/{sender}/{token}")
    portal = bus.get_object(PORTAL, PORTAL_PATH)
    portal.Screenshot("", {"handle_token": token, "interactive": False},
                      dbus_interface=SCREENSHOT)
    GLib.timeout_add(int(timeout * 1000), loop.quit)
    loop.run()
    return answer[0], answer[1]


if __name__ == "__main__":
    if sys.argv[1:] != ["screenshot"]:
        sys.exit(f"usage: {sys.argv[0]} screenshot")
    started = time.monotonic()
    code, uri = screenshot_call()
    print(code, uri)
    print(f"{(time.monotonic() - started) * 1000:.0f} ms", file=sys.stderr)
