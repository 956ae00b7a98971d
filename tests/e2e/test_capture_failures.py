"""A shot that cannot be written: one error box naming the file, nothing left behind, and the
next shot written once the cause is gone.

Needs root: the folder is made unwritable with ``chattr +i`` (ext4 and the like) or is a full
tiny tmpfs. Both are undone when the test ends, the program having ended first.
"""

from __future__ import annotations

import os
import re
import shutil
import subprocess
import tempfile
import time
from pathlib import Path

import pytest

from program import (SETTLE, TITLE, assert_back_at, assert_still, files, press_for_shot,
                     shot_base)
from xdisplay import wait_until

pytestmark = [
    pytest.mark.skipif(os.geteuid() != 0, reason="needs root, for chattr +i and mount"),
    pytest.mark.skipif(not (shutil.which("chattr") and shutil.which("mount")),
                       reason="needs chattr and mount"),
]


def quiet(*cmd: str) -> bool:
    return subprocess.run(cmd, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL, timeout=60).returncode == 0


def unwritable_folder(stack_cleanups):
    """An empty folder nobody, root included, can create files in; with its cure. Short paths:
    Wine's trace of a message box keeps only the first 300 or so characters. /tmp comes last,
    as it may be a tmpfs or an overlay, where chattr does not work."""
    parents = ["/var/tmp"]
    if os.environ.get("SNIMAR_ARTIFACTS"):
        parents.append(str(Path(os.environ["SNIMAR_ARTIFACTS"]).parent))  # the build folder
    parents.append(tempfile.gettempdir())
    for parent in parents:
        folder = Path(tempfile.mkdtemp(prefix="shot-", dir=parent))
        stack_cleanups.append(lambda folder=folder: shutil.rmtree(folder))
        if quiet("chattr", "+i", str(folder)):
            stack_cleanups.append(lambda folder=folder: quiet("chattr", "-i", str(folder)))
            try:
                (folder / "probe").touch()
                (folder / "probe").unlink()
            except PermissionError:
                return folder, lambda: subprocess.run(["chattr", "-i", str(folder)], check=True)
    pytest.skip(f"chattr +i works in none of {parents}")


def full_tmpfs(stack_cleanups):
    """A 256 KiB tmpfs (a shot is megabytes); its cure makes it large enough."""
    folder = Path(tempfile.mkdtemp(prefix="shot-"))
    stack_cleanups.append(folder.rmdir)
    if not quiet("mount", "-t", "tmpfs", "-o", "size=256k", "tmpfs", str(folder)):
        pytest.skip(f"cannot mount a tmpfs on {folder}")
    # Unmounted once the program's processes have let go of the folder (their working one).
    stack_cleanups.append(lambda: wait_until(lambda: quiet("umount", str(folder)), 30,
                                             f"{folder} to unmount"))
    return folder, lambda: subprocess.run(["mount", "-o", "remount,size=64m", str(folder)],
                                          check=True)


@pytest.fixture(params=[unwritable_folder, full_tmpfs], ids=["unwritable folder", "full disk"])
def failing(request):
    """(folder, cure): a folder where a shot cannot be written, undone last."""
    cleanups: list = []
    try:
        yield request.param(cleanups)
    finally:
        for cleanup in reversed(cleanups):
            cleanup()


def test_a_failed_write_is_reported_once_and_leaves_nothing(failing, launch, exe, display):
    folder, cure = failing
    program = launch(exe, cwd=folder)
    window = program.wait_for_window()
    g = window.geometry()

    def boxes():
        """Shown windows titled like the program, besides the main one: error boxes."""
        return [w for w in program.shown(TITLE) if w != window]

    window.activate()
    pressed = time.time()
    display.key("F12")
    box = wait_until(boxes, 30, "an error box")[0]
    seen = time.time()
    assert_back_at(window, g)
    assert boxes() == [box]
    assert files(folder) == set()

    texts = program.error_texts()
    assert len(texts) == 1, texts
    match = re.search(r"«([^»]*)»\.\s*(\S.*)", texts[0])
    assert match, f"no «path». reason in {texts[0]!r}"
    directory, _, name = match.group(1).rpartition(program.SEPARATOR)
    assert directory == program.path_text(folder)
    shot_base(name, "ru_RU.UTF-8", pressed, seen)
    assert match.group(2).strip(" .") != "", texts[0]

    box.key("Return")
    box.wait_hidden()
    time.sleep(2 * SETTLE)
    assert boxes() == [], "a second box"
    assert len(program.error_texts()) == 1
    assert files(folder) == set()
    assert window.viewable()
    assert program.running()

    # With the cause gone the next shot is written as usual.
    cure()
    path, pressed, seen = press_for_shot(window, folder)
    shot_base(path.name, "ru_RU.UTF-8", pressed, seen)
    assert_back_at(window, g)
    assert_still(folder, {path})
    assert boxes() == []
