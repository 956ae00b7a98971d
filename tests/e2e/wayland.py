"""A headless Wayland desktop for the tests: a session bus, PipeWire, sway with one output of a
known size (and its Xwayland), and the desktop portal with the wlroots and GTK back ends, so that
org.freedesktop.portal.Screenshot answers. sway refuses to run as root, so all of it runs as an
unprivileged user, and so must the programs that talk to it.

Run as a script by that user, it is also the tests' portal client:

    python3 wayland.py screenshot   ->  prints "<response> <uri>"
"""

from __future__ import annotations

import fcntl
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
WLR_BACKEND = "org.freedesktop.impl.portal.desktop.wlr"
GTK_BACKEND = "org.freedesktop.impl.portal.desktop.gtk"
LIBEXEC = Path("/usr/libexec")
# Where the wlroots back end always writes the picture it answers with (its own fixed name, not
# under TMPDIR): the one place of the machine's /tmp the session writes to.
PORTAL_PICTURE = Path("/tmp/out.png")
# Held by the one session of the machine that may use that picture: another test run's session
# waits for it, rather than write, read or delete the same file meanwhile.
PORTAL_PICTURE_LOCK = Path("/tmp/snimar-portal-picture.lock")

# sway as it comes (it tiles windows, but for dialogs and fixed-size ones), except that a
# client's request to activate a window (what the tests' xdotool sends) is granted. The first
# command sway runs writes where its clients find it; the rename makes the file whole when it
# appears.
SWAY_CONFIG = """output * resolution {width}x{height} position 0 0 scale 1 bg {background} fill
focus_on_window_activation focus
exec printf 'WAYLAND_DISPLAY=%s\\nDISPLAY=%s\\nSWAYSOCK=%s\\n' "$WAYLAND_DISPLAY" "$DISPLAY" \
"$SWAYSOCK" > {found}.part && mv {found}.part {found}
"""


class WaylandSession:
    """Everything runs as ``USER`` in a temporary folder of its own, and is stopped by PID in
    ``close`` (what sway spawned, Xwayland and swaybg, found as its children); the folder goes
    too. ``env`` is what a program needs to join the session (besides running as the user)."""

    def __init__(self, width: int = 1280, height: int = 800, timeout: float = 30):
        from xdisplay import wait_until  # one helper for waiting, when imported by the tests
        self._wait = wait_until
        self.width, self.height, self.timeout = width, height, timeout
        entry = pwd.getpwnam(USER)
        self.uid, self.gid = entry.pw_uid, entry.pw_gid
        self._procs: dict[str, subprocess.Popen] = {}
        self._logs: dict[str, object] = {}
        self._picture_lock = -1
        self.folder = Path(tempfile.mkdtemp(prefix="snimar-wayland-"))
        try:
            self.folder.chmod(0o755)
            self.runtime = self._private("run")
            self.home = self._private("home")
            # TMPDIR of every process here: the wlroots portal writes its picture into it.
            self.tmp = self._private("tmp")
            self.logs = self.folder / "logs"
            self.logs.mkdir()
            self.scripts = self._copy_scripts()
            self.bus_address = ""
            self._start()
        except BaseException:
            self.close()
            raise

    # -- starting ---------------------------------------------------------------------------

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
        """Makes a file or folder the user's (a program's working folder)."""
        os.chown(path, self.uid, self.gid)
        return path

    def _base_env(self) -> dict[str, str]:
        # The sanitizers' settings reach a sanitized program here as anywhere else.
        sanitizers = {name: value for name, value in os.environ.items()
                      if name in ("ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS")}
        return {"PATH": "/usr/bin:/bin", "HOME": str(self.home), "USER": USER,
                "XDG_RUNTIME_DIR": str(self.runtime), "TMPDIR": str(self.tmp),
                "XDG_CURRENT_DESKTOP": "sway", "LANG": "C.UTF-8", **sanitizers}

    @property
    def env(self) -> dict[str, str]:
        return {**self._base_env(), "DBUS_SESSION_BUS_ADDRESS": self.bus_address,
                "WAYLAND_DISPLAY": self.wayland_display, "DISPLAY": self.display,
                "SWAYSOCK": self.swaysock}

    def as_user(self) -> dict[str, object]:
        """Popen options that run a child as the user; it gets SIGTERM if the test dies."""
        from xdisplay import die_with_parent  # after the change of user: it would be cleared
        return {"user": self.uid, "group": self.gid, "extra_groups": [],
                "preexec_fn": die_with_parent, "start_new_session": True}

    def _spawn(self, name: str, argv: list[str], env: dict[str, str], **options):
        log = self._logs.get(name) or open(self.logs / f"{name}.log", "ab")
        self._logs[name] = log
        proc = subprocess.Popen(argv, env=env, cwd=self.home, stdin=subprocess.DEVNULL,
                                stdout=options.pop("stdout", log), stderr=log,
                                **self.as_user(), **options)
        self._procs[name] = proc
        return proc

    def log(self, name: str) -> str:
        try:
            return (self.logs / f"{name}.log").read_text(errors="replace")[-3000:]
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

    def _start_bus(self) -> None:
        config = self.folder / "bus.conf"
        self._readable(config, BUS_CONFIG.format(listen=f"unix:path={self.runtime / 'bus'}"))
        bus = self._spawn("dbus-daemon", ["dbus-daemon", f"--config-file={config}", "--nofork",
                                          "--nopidfile", "--print-address=1"],
                          self._base_env(), stdout=subprocess.PIPE)
        # It prints the address once it accepts connections.
        self.bus_address = bus.stdout.readline().decode().strip()
        if not self.bus_address:
            raise RuntimeError(f"dbus-daemon ended with {bus.wait()}: {self.log('dbus-daemon')}")

    def _start(self) -> None:
        self._start_bus()
        self._picture_lock = os.open(PORTAL_PICTURE_LOCK, os.O_RDWR | os.O_CREAT | os.O_CLOEXEC,
                                     0o600)
        fcntl.flock(self._picture_lock, fcntl.LOCK_EX)
        # One a crashed run left behind, perhaps another user's, would keep the portal from
        # writing its own.
        PORTAL_PICTURE.unlink(missing_ok=True)
        self._start_sway()
        env = self.env
        self._spawn("pipewire", ["pipewire"], env)
        self._until("pipewire", lambda: (self.runtime / "pipewire-0").exists(),
                    "PipeWire's socket")
        # The frontend takes only the back ends present when it starts.
        self._spawn("portal-wlr", [str(LIBEXEC / "xdg-desktop-portal-wlr")], env)
        self._spawn("portal-gtk", [str(LIBEXEC / "xdg-desktop-portal-gtk")], env)
        self._until("portal-wlr", lambda: self.has_owner(WLR_BACKEND), WLR_BACKEND)
        self._until("portal-gtk", lambda: self.has_owner(GTK_BACKEND), GTK_BACKEND)
        self.start_portal()

    def _start_sway(self) -> None:
        found = self.runtime / "sway.env"
        background = self.folder / "background.png"
        background_picture(self.width, self.height).save(background)
        background.chmod(0o644)
        config = self.folder / "sway.conf"
        self._readable(config, SWAY_CONFIG.format(width=self.width, height=self.height,
                                                  background=background, found=found))
        env = {**self._base_env(), "DBUS_SESSION_BUS_ADDRESS": self.bus_address,
               "WLR_BACKENDS": "headless", "WLR_RENDERER": "pixman",
               "WLR_LIBINPUT_NO_DEVICES": "1", "WLR_HEADLESS_OUTPUTS": "1"}
        self._spawn("sway", ["sway", "--config", str(config)], env)
        self._until("sway", found.exists, "sway to start")
        values = dict(line.split("=", 1) for line in found.read_text().splitlines())
        self.wayland_display, self.display = values["WAYLAND_DISPLAY"], values["DISPLAY"]
        self.swaysock = values["SWAYSOCK"]
        self._until("sway", lambda: self.outputs() == [(self.width, self.height)],
                    f"sway's output at {self.width}x{self.height}")
        # Xwayland starts on the first connection, and lets in only the user's clients: the
        # tests, as root, look at the program's windows and press keys there.
        self.run("xhost", f"+si:localuser:{pwd.getpwuid(os.getuid()).pw_name}")
        # swaybg paints the background a moment after the output is there.
        expected = numpy.asarray(background_picture(self.width, self.height))
        self._until("sway", lambda: numpy.array_equal(self.grim(), expected),
                    "the background on the screen")

    def start_portal(self) -> None:
        """Starts the portal's frontend (again) and waits until it offers Screenshot."""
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

    def outputs(self) -> list[tuple[int, int]]:
        import json
        text = self.run("swaymsg", "-r", "-t", "get_outputs", check=False)
        try:
            found = json.loads(text)
        except ValueError:
            return []
        return [(o["current_mode"]["width"], o["current_mode"]["height"]) for o in found
                if o.get("active")]

    def grim(self) -> numpy.ndarray:
        """The whole output as the compositor shows it, as an RGB array."""
        from PIL import Image
        path = self.tmp / "grim.png"
        try:
            self.run("grim", "-t", "png", str(path))
            with Image.open(path) as picture:
                return numpy.asarray(picture.convert("RGB"))
        finally:
            path.unlink(missing_ok=True)

    def screen(self) -> numpy.ndarray:
        """The desktop's own picture of the whole screen now, as an RGB array."""
        return self.grim()

    def differing(self, picture: numpy.ndarray, screen: numpy.ndarray) -> int:
        """Pixels that differ: sway changes nothing of the screen by itself."""
        return int(numpy.count_nonzero((picture != screen).any(axis=2)))

    def portal_pictures(self) -> set[Path]:
        """The pictures the portal has written and left."""
        return {PORTAL_PICTURE} if PORTAL_PICTURE.exists() else set()

    def portal_screenshot(self) -> tuple[int, str]:
        """Asks the portal for a picture (not interactive) as a client of the session would:
        its response code and the picture's URI."""
        code, _, uri = self.run("/usr/bin/python3", str(self.scripts / "wayland.py"),
                                "screenshot").strip().partition(" ")
        return int(code), uri

    # -- stopping ---------------------------------------------------------------------------

    def install(self, exe: Path, locales: Path, locale: str) -> tuple[Path, Path]:
        """Copies the program and its locale where the user can read them (the build folder
        need not be): (executable, LOCPATH)."""
        installed = self.folder / "bin" / Path(exe).name
        installed.parent.mkdir()
        installed.parent.chmod(0o755)
        shutil.copy2(exe, installed)
        installed.chmod(0o755)
        places = self.folder / "locales"
        shutil.copytree(Path(locales) / locale, places / locale)
        for path in [places, *places.rglob("*")]:
            path.chmod(0o755 if path.is_dir() else 0o644)
        return installed, places

    def close(self) -> None:
        from xdisplay import stop_process
        # The portal before its back ends, those before PipeWire and sway, the bus last.
        for name in ["portal", "portal-gtk", "portal-wlr", "pipewire"]:
            if name in self._procs:
                stop_process(self._procs.pop(name))
        if "sway" in self._procs:
            sway = self._procs.pop("sway")
            # sway does not end its Xwayland and swaybg itself when it ends.
            try:
                spawned = psutil.Process(sway.pid).children(recursive=True)
            except psutil.Error:
                spawned = []
            stop_process(sway)
            for child in spawned:
                try:
                    child.terminate()
                except psutil.Error:
                    continue
            for child in psutil.wait_procs(spawned, timeout=10)[1]:
                child.kill()
        if "dbus-daemon" in self._procs:
            bus = self._procs.pop("dbus-daemon")
            stop_process(bus)
            bus.stdout.close()
        for log in self._logs.values():
            log.close()
        self._logs.clear()
        shutil.rmtree(self.folder, ignore_errors=True)
        if self._picture_lock >= 0:
            # Ours while we hold the lock: the portal may have written it.
            PORTAL_PICTURE.unlink(missing_ok=True)
            os.close(self._picture_lock)  # the lock goes with it
            self._picture_lock = -1

    def __enter__(self) -> "WaylandSession":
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
