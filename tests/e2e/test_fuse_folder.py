"""A folder whose file system takes no unnamed file (FUSE here; network file systems are alike):
the shot is written under a hidden name of the program's own and gets its name only once whole.
No file under a shot's name is ever partial, whether the write goes on to the end or the program
is ended during it; and a file another program put in place of the hidden one is left alone.

The folder is a bindfs mount of a fresh one, made and unmounted by the test; its write rate is
held down where the write must last long enough to be seen part way.
"""

from __future__ import annotations

import errno
import os
import shutil
import signal
import subprocess
import tempfile
import time
from pathlib import Path
from typing import Callable, Iterator, Optional

import pytest

from builds import linux_only
from program import assert_back_at, assert_still, bmp_header, bmp_size, files, shot_base
from xdisplay import Display, die_with_parent, wait_until

pytestmark = [
    linux_only,
    pytest.mark.skipif(not (shutil.which("bindfs") and shutil.which("fusermount")),
                       reason="needs bindfs and fusermount"),
    pytest.mark.skipif(not os.path.exists("/dev/fuse"), reason="needs /dev/fuse"),
]

# A screen whose shot is 256 MB: at the large folder's rate its write lasts some 16 seconds,
# far longer than a look at the folder and a stop take on a busy machine.
LARGE = (8000, 8000)
LARGE_RATE = "16M"


def takes_unnamed_files(folder: Path) -> bool:
    try:
        os.close(os.open(folder, os.O_TMPFILE | os.O_WRONLY, 0o600))
    except OSError as error:
        if error.errno in (errno.EOPNOTSUPP, errno.EISDIR, errno.EINVAL):
            return False
        raise
    return True


@pytest.fixture
def fuse_folder(logs: Path) -> Iterator[Callable[[Optional[str]], Path]]:
    """Mounts a fresh folder through bindfs, at most ``rate`` bytes a second written to it when
    given, and returns the mount. Ask for it before ``launch``: each mount is undone once the
    programs, whose working folder it is, have ended; bindfs itself is stopped by PID."""
    mounts: list[tuple[subprocess.Popen, Path, Path]] = []

    def mount(rate: Optional[str] = None) -> Path:
        backing = Path(tempfile.mkdtemp(prefix="snimar-backing-"))
        point = Path(tempfile.mkdtemp(prefix="snimar-fuse-"))
        log = open(logs / f"bindfs-{point.name}.log", "wb")
        with log:
            bindfs = subprocess.Popen(
                ["bindfs", "-f", *([f"--write-rate={rate}"] if rate else []), str(backing),
                 str(point)], stdin=subprocess.DEVNULL, stdout=log, stderr=log,
                start_new_session=True, preexec_fn=die_with_parent)
        mounts.append((bindfs, backing, point))
        wait_until(lambda: os.path.ismount(point) or bindfs.poll() is not None, 30,
                   f"bindfs to mount {point}")
        if bindfs.poll() is not None:
            pytest.skip(f"bindfs could not mount: {(logs / f'bindfs-{point.name}.log').read_text()}")
        if takes_unnamed_files(point):
            pytest.skip("this FUSE takes unnamed files")
        return point

    yield mount
    for bindfs, backing, point in reversed(mounts):
        if os.path.ismount(point):
            wait_until(lambda: subprocess.run(["fusermount", "-u", str(point)],
                                              stdout=subprocess.DEVNULL,
                                              stderr=subprocess.DEVNULL).returncode == 0,
                       30, f"{point} to unmount")
        try:
            bindfs.wait(30)
        finally:
            if bindfs.poll() is None:
                bindfs.kill()
                bindfs.wait(30)
        point.rmdir()
        shutil.rmtree(backing)


def hidden(path: Path) -> bool:
    return path.name.startswith(".")


def writing(folder: Path, whole: int) -> Optional[Path]:
    """The one file in the folder when it is hidden and part written."""
    present = files(folder)
    if len(present) != 1:
        return None
    (path,) = present
    try:
        return path if hidden(path) and 0 < path.stat().st_size < whole else None
    except FileNotFoundError:  # kept meanwhile
        return None


def stopped(pid: int) -> bool:
    stat = Path(f"/proc/{pid}/stat").read_text()
    return stat[stat.rindex(")") + 2] in "tT"


def test_a_shot_is_whole_whenever_it_has_its_name(fuse_folder, launch, exe, display):
    """Looked at all through the write: a file under a shot's name is the whole shot every time
    it shows; the hidden one goes once the shot has its name."""
    folder = fuse_folder("8M")
    program = launch(exe, cwd=folder)
    window = program.wait_for_window()
    g = window.geometry()
    whole = bmp_size(display.width, display.height, 32)
    partial: list[tuple[str, int]] = []

    def kept() -> Optional[Path]:
        present = files(folder)
        named = [path for path in present if not hidden(path)]
        for path in named:
            try:
                size = path.stat().st_size
            except FileNotFoundError:
                continue
            if size != whole:
                partial.append((path.name, size))
        return named[0] if len(present) == 1 and named and not partial else None

    window.activate()
    pressed = time.time()
    display.key("F12")
    path = wait_until(lambda: kept() or partial, 60, "the shot under its name alone")
    seen = time.time()
    assert partial == [], f"a shot's name on a partial file: {partial}"
    assert path.stat().st_size == whole
    shot_base(path.name, "ru_RU.UTF-8", pressed, seen)
    header = bmp_header(path)
    assert (header["magic"], header["width"], header["height"]) == (
        b"BM", display.width, display.height)
    assert_back_at(window, g)
    assert_still(folder, {path})
    assert program.error_texts() == []


# How the program ends part way through the write, whether another program moved a file of its
# own to the hidden name meanwhile, and whether the hidden name is left.
ENDINGS = {
    "SIGKILL": (signal.SIGKILL, False, True),
    "SIGTERM": (signal.SIGTERM, False, False),
    "SIGTERM after another program's file took the hidden name": (signal.SIGTERM, True, True),
}


@pytest.mark.parametrize("ending, replaced, left", ENDINGS.values(), ids=ENDINGS.keys())
def test_ended_during_the_write_no_shot_is_left_and_no_other_file_removed(
        fuse_folder, launch, exe, ending, replaced, left):
    folder = fuse_folder(LARGE_RATE)
    with Display(*LARGE) as large:
        with launch(exe, on=large, cwd=folder) as program:
            window = program.wait_for_window()
            whole = bmp_size(large.width, large.height, 32)
            window.activate()
            large.key("F12")
            pid = program.proc.pid
            wait_until(lambda: writing(folder, whole), 60, "the hidden file to be written")
            # Frozen, so that nothing changes between the look and the signal.
            os.kill(pid, signal.SIGSTOP)
            wait_until(lambda: stopped(pid), 30, "the program to stop")
            draft = writing(folder, whole)
            assert draft is not None, f"not part way through the write: {files(folder)}"
            theirs = b"another program's file"
            if replaced:
                other = folder / "theirs"
                other.write_bytes(theirs)
                os.replace(other, draft)
            os.kill(pid, ending)
            os.kill(pid, signal.SIGCONT)
            assert program.wait_exit() == -ending
    assert files(folder) == ({draft} if left else set())
    if replaced:
        assert draft.read_bytes() == theirs
    elif left:
        assert draft.stat().st_size < whole
