"""A Wine prefix for the tests: created once and reused, with generated locales, Wine's own
Tahoma, one warm server for a whole run, and the dpi setting the layout tests change."""

from __future__ import annotations

import fcntl
import json
import os
import re
import shutil
import struct
import subprocess
import tempfile
from pathlib import Path
from typing import Optional

import psutil

from locales import ensure_locale
from xdisplay import Display, wait_until

# Keeps Wine from offering to download Mono and Gecko, and keeps its logs quiet.
WINE_ENV = {"WINEDEBUG": "-all", "WINEDLLOVERRIDES": "mscoree,mshtml="}

# Wine asks for "Tahoma" and, without it, gets the wider DejaVu Sans. fonts-wine ships Wine's own
# free Tahoma, but Debian's Wine does not look there: it has to be in the prefix.
WINE_FONTS = Path("/usr/share/wine/fonts")

# Started on demand by whichever program needs them first, so they inherit that program's
# environment, but they serve the whole prefix: the desktop (and Wine's tray) lives in explorer.
SYSTEM_PROCESSES = {"explorer.exe", "services.exe", "winedevice.exe", "plugplay.exe",
                    "svchost.exe", "rpcss.exe", "conhost.exe", "wineboot.exe"}


def run(cmd: list[str], env: dict[str, str], timeout: float = 120,
        check: bool = True) -> subprocess.CompletedProcess:
    """Runs a helper to its end. Output goes to temporary files, not pipes: ``wineserver -p``
    and the Wine services a ``wine`` command starts outlive it and inherit its descriptors, so
    reading a pipe to its end would wait for them."""
    with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
        code = subprocess.run(cmd, env=env, stdin=subprocess.DEVNULL, stdout=out, stderr=err,
                              timeout=timeout).returncode
        out.seek(0)
        err.seek(0)
        result = subprocess.CompletedProcess(cmd, code, out.read(), err.read())
    if check and code != 0:
        raise RuntimeError(f"{cmd} failed with {code}: {result.stderr.decode(errors='replace')}")
    return result


def program_name(process: psutil.Process) -> Optional[str]:
    """The lower-case file a process runs ("explorer.exe" for C:\\windows\\...\\explorer.exe)."""
    try:
        argv = process.cmdline()
    except psutil.Error:
        return None
    return argv[0].replace("\\", "/").rsplit("/", 1)[-1].lower() if argv else None


def environ_of(process: psutil.Process) -> Optional[dict[str, str]]:
    try:
        return process.environ()
    except psutil.Error:
        return None  # gone, or not ours to read


# struct flock on Linux: l_type, l_whence, l_start, l_len, l_pid (and padding).
_FLOCK = "hhqqi4x"


def lock_holder(path: Path) -> Optional[int]:
    """The PID of the process that holds a write lock on ``path`` (fcntl), or None."""
    try:
        fd = os.open(path, os.O_RDONLY)
    except OSError:
        return None
    try:
        query = struct.pack(_FLOCK, fcntl.F_WRLCK, os.SEEK_SET, 0, 0, 0)
        kind, _, _, _, pid = struct.unpack(_FLOCK, fcntl.fcntl(fd, fcntl.F_GETLK, query))
    finally:
        os.close(fd)
    return pid if kind != fcntl.F_UNLCK else None


def server_dirs(prefix: Path, tmp: Path = Path("/tmp")) -> list[Path]:
    """Where the server of ``prefix`` keeps its socket and lock: a folder named after the
    prefix's device and inode, under /tmp/.wine-<uid> upstream, and under a random /tmp folder
    named in <prefix>/wineserver with Debian's Wine."""
    info = prefix.stat()
    name = f"server-{info.st_dev:x}-{info.st_ino:x}"
    parents = [tmp / f".wine-{os.getuid()}"]
    with_name = prefix / "wineserver"
    if with_name.is_file():
        parents.insert(0, tmp / with_name.read_text().strip())
    return [parent / name for parent in parents]


def server_pid(prefix: Path, tmp: Path = Path("/tmp")) -> Optional[int]:
    """The PID of the running server of ``prefix``, in every state it passes through.

    The server holds an fcntl lock on <server dir>/lock from its start to its end, so the
    lock's holder is the server whatever it is doing. (Its working folder is no sign: while it
    loads or saves the registry, at start, every 30 s after a change and at exit, it works in
    the prefix itself.)
    """
    if not prefix.is_dir():
        return None
    for folder in server_dirs(prefix, tmp):
        pid = lock_holder(folder / "lock")
        if pid is not None:
            return pid
    return None


class WinePrefix:
    """One prefix folder and its server.

    One Wine server has one desktop size: the first Wine process of a server (even ``wine cmd``)
    starts the desktop process, which fixes the screen size every later program of that server
    sees, whatever its own DISPLAY, until the server ends; with no DISPLAY at that moment the
    size is a made-up 1024x768. So the server is warmed up on a display, the display it was
    warmed on is noted in the prefix, and ``prepare_desktop`` restarts the server when a program
    is to run on another display. It also waits for a desktop process left on another display to
    end, since Wine's tray lives on that process's display.
    """

    RECORD = ".snimar-desktop.json"

    def __init__(self, path: Path, locales: Optional[Path] = None):
        self.path = Path(path).absolute()
        self.locales = Path(locales or f"{self.path}-locales").absolute()

    def env(self, locale: Optional[str] = None, display: Optional[str] = None) -> dict[str, str]:
        """The environment of a ``wine`` command. Without ``display`` there is no DISPLAY: a
        helper that started the desktop process would tie it (and the tray) to the caller's."""
        env = dict(os.environ, **WINE_ENV, WINEPREFIX=str(self.path))
        env.pop("DISPLAY", None)
        if display:
            env["DISPLAY"] = display
        if locale:
            self.ensure_locale(locale)
            env.update(LOCPATH=str(self.locales), LC_ALL=locale)
        return env

    def ensure_locale(self, name: str) -> None:
        """Wine takes its user locale and its file-name encoding from the C library's locale;
        without a generated UTF-8 one a Cyrillic .exe name cannot even be opened."""
        ensure_locale(self.locales, name)

    def ensure_created(self) -> None:
        """Creates the prefix once (about 12 s, 700 MB) and gives it Wine's Tahoma."""
        if not (self.path / "system.reg").exists():
            self.path.parent.mkdir(parents=True, exist_ok=True)
            run(["wineboot", "-i"], self.env(), timeout=600)
            run(["wineserver", "-w"], self.env(), timeout=600)
        fonts = self.path / "drive_c/windows/Fonts"
        for font in WINE_FONTS.glob("tahoma*.ttf"):
            if not (fonts / font.name).exists():
                shutil.copyfile(font, fonts / font.name)

    # -- server -----------------------------------------------------------------------------

    def server_pid(self) -> Optional[int]:
        return server_pid(self.path)

    def start_server(self, display: Optional[Display]) -> int:
        """Starts a persistent server warmed on ``display`` unless one runs; its PID."""
        running = self.server_pid()
        if running is not None:
            return running
        self.ensure_created()
        run(["wineserver", "-p"], self.env())
        pid = wait_until(self.server_pid, 60, f"the Wine server of {self.path}")
        # The first start of the services costs 1.5-2.5 s; paid here, on the display the
        # desktop is to use.
        run(["wine", "cmd", "/c", "exit"], self.env(display=display.name if display else None))
        record = {"server": pid, "display": display.name if display else None,
                  "size": [display.width, display.height, display.depth] if display else None}
        scratch = self.path / f"{self.RECORD}.{os.getpid()}"
        scratch.write_text(json.dumps(record))
        scratch.replace(self.path / self.RECORD)
        return pid

    def kill_server(self) -> None:
        """Ends this prefix's server and every Wine process in it (``wineserver -k`` with this
        WINEPREFIX stops that server only)."""
        if self.server_pid() is None:
            return
        run(["wineserver", "-k"], self.env(), check=False)
        wait_until(lambda: self.server_pid() is None, 60, f"the server of {self.path} to end")

    def desktop_displays(self) -> list[Optional[str]]:
        """The DISPLAY of each desktop process (explorer.exe) of this prefix."""
        found = []
        for process in psutil.process_iter():
            if program_name(process) != "explorer.exe":
                continue
            environ = environ_of(process)
            if environ and Path(environ.get("WINEPREFIX", "/")).absolute() == self.path:
                found.append(environ.get("DISPLAY"))
        return found

    def prepare_desktop(self, display: Display) -> None:
        """Makes sure a program started next on ``display`` sees that display's desktop."""
        wait_until(lambda: all(d == display.name for d in self.desktop_displays()), 60,
                   f"Wine programs on another display to end (prefix {self.path}): a desktop "
                   f"still open there keeps Wine's tray on it")
        server = self.server_pid()
        try:
            record = json.loads((self.path / self.RECORD).read_text())
        except (OSError, ValueError):
            record = {}
        if server is not None and (record.get("server"), record.get("display")) == \
                (server, display.name):
            return
        self.kill_server()
        self.start_server(display)

    def wine(self, *args: str, check: bool = True) -> subprocess.CompletedProcess:
        """A console Wine command, run to its end with no display. The server is started first
        if none runs: a ``wine`` command that started one would fix its desktop without a
        display."""
        if self.server_pid() is None:
            self.start_server(None)
        return run(["wine", *args], self.env(), check=check)

    # -- dpi --------------------------------------------------------------------------------

    DESKTOP_KEY = r"HKCU\Control Panel\Desktop"

    def log_pixels(self) -> Optional[int]:
        """The LogPixels value, or None when it is not set. ``reg query`` prints in the console
        code page and drops lines it cannot show, which is harmless for this ASCII value."""
        out = self.wine("reg", "query", self.DESKTOP_KEY, "/v", "LogPixels",
                        check=False).stdout.decode(errors="replace")
        found = re.search(r"LogPixels\s+REG_DWORD\s+0x([0-9a-fA-F]+)", out)
        return int(found.group(1), 16) if found else None

    def set_log_pixels(self, dpi: Optional[int]) -> None:
        """The dpi every program started afterwards sees (Wine does no dpi virtualisation);
        None removes the value. Done when ``wine reg`` returns: the server holds the registry."""
        if dpi is None:
            self.wine("reg", "delete", self.DESKTOP_KEY, "/v", "LogPixels", "/f", check=False)
        else:
            self.wine("reg", "add", self.DESKTOP_KEY, "/v", "LogPixels", "/t", "REG_DWORD",
                      "/d", str(dpi), "/f")
