"""A shot that cannot be written: one error box naming the file, nothing left behind, and the
next shot written once the cause is gone; natively also when the folder's name has control
characters in it or is too long for the box.

Needs root: the folder is made unwritable with ``chattr +i`` (ext4 and the like) or is a full
tiny tmpfs. Both are undone when the test ends, the program having ended first.
"""

from __future__ import annotations

import os
import re
import shutil
import subprocess
import tempfile
from pathlib import Path

import pytest

from builds import linux_only
from program import (CLICK_ON_OK, SETTLE, assert_back_at, assert_one_error_box, assert_still,
                     close_error_box, error_boxes, files, press_for_error_box, press_for_named_shot,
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


def unwritable_folder(stack_cleanups, display, inner: str = ""):
    """An empty folder nobody, root included, can create files in; with its cure. With ``inner``
    (a relative path) it is that folder below a fresh one. Short paths otherwise: Wine's trace of
    a message box keeps only the first 300 or so characters. /tmp comes last, as it may be a tmpfs
    or an overlay, where chattr does not work. The folder is the program's before it is made
    immutable (a program of another user, as on sway: ``Screen.give``), and the folders above it
    let that user in, so that the cure leaves a folder the program writes in."""
    parents = ["/var/tmp"]
    if os.environ.get("SNIMAR_ARTIFACTS"):
        parents.append(str(Path(os.environ["SNIMAR_ARTIFACTS"]).parent))  # the build folder
    parents.append(tempfile.gettempdir())
    for parent in parents:
        top = Path(tempfile.mkdtemp(prefix="shot-", dir=parent))
        stack_cleanups.append(lambda top=top: shutil.rmtree(top))
        folder = top / inner
        folder.mkdir(parents=True, exist_ok=True)
        for above in folder.relative_to(top).parents:
            (top / above).chmod(0o755)
        display.give(folder)
        if quiet("chattr", "+i", str(folder)):
            stack_cleanups.append(lambda folder=folder: quiet("chattr", "-i", str(folder)))
            try:
                (folder / "probe").touch()
                (folder / "probe").unlink()
            except PermissionError:
                return folder, lambda: subprocess.run(["chattr", "-i", str(folder)], check=True)
    pytest.skip(f"chattr +i works in none of {parents}")


def full_tmpfs(stack_cleanups, display):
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


@pytest.fixture
def cleanups():
    """Steps that undo what a test set up, run last first when it ends: ask for it before
    ``launch``, so that the program has ended by then."""
    steps: list = []
    try:
        yield steps
    finally:
        for step in reversed(steps):
            step()


@pytest.fixture(params=[unwritable_folder, full_tmpfs], ids=["unwritable folder", "full disk"])
def failing(request, cleanups, display):
    """(folder, cure): a folder where a shot cannot be written, undone last."""
    return request.param(cleanups, display)


def test_a_failed_write_is_reported_once_and_leaves_nothing(failing, launch, exe):
    folder, cure = failing
    program = launch(exe, cwd=folder)
    window = program.wait_for_window()
    g = window.geometry()

    box, pressed, seen = press_for_error_box(program, window, g)
    assert_one_error_box(program, window, box)
    assert files(folder) == set()

    texts = program.error_texts()
    assert len(texts) == 1, texts
    match = re.search(r"«([^»]*)»\.\s*(\S.*)", texts[0])
    assert match, f"no «path». reason in {texts[0]!r}"
    directory, _, name = match.group(1).rpartition(program.SEPARATOR)
    assert directory == program.path_text(folder)
    shot_base(name, "ru_RU.UTF-8", pressed, seen)
    assert match.group(2).strip(" .") != "", texts[0]

    close_error_box(program, window, box, settle=2 * SETTLE)
    assert files(folder) == set()
    assert window.viewable()
    assert program.running()

    # With the cause gone the next shot is written as usual.
    cure()
    path = press_for_named_shot(window, folder, g)
    assert_still(folder, {path})
    assert error_boxes(program, window) == []


@linux_only
def test_control_characters_in_the_folder_name_keep_the_report_on_one_line(cleanups, launch,
                                                                           exe, display):
    """The native program writes each report as one line of its output too, where a journal
    keeps it: a newline or a terminal's escape in a folder's name is written as an escape, so
    the line stays whole, names the path, and colours nobody's terminal."""
    # A newline and a terminal's colour sequence, and how the line writes them.
    inner, written = "две\nстроки\x1b[31m", "две\\nстроки\\x1b[31m"
    folder, _ = unwritable_folder(cleanups, display, inner)
    program = launch(exe, cwd=folder)
    window = program.wait_for_window()
    g = window.geometry()

    box, pressed, seen = press_for_error_box(program, window, g)
    texts = program.error_texts()
    assert len(texts) == 1, texts
    match = re.fullmatch(r"Не удалось создать файл «([^»]*)»\. (\S.*)", texts[0])
    assert match, f"no «path». reason in {texts[0]!r}"
    directory, _, name = match.group(1).rpartition(program.SEPARATOR)
    assert directory == f"{program.path_text(folder.parent)}/{written}"
    shot_base(name, "ru_RU.UTF-8", pressed, seen)
    assert "\x1b" not in program.stderr()

    close_error_box(program, window, box)
    assert_back_at(window, g)
    assert files(folder) == set()
    assert program.running()


@linux_only
def test_the_error_box_of_a_very_long_path_fits_the_screen_and_closes(cleanups, launch, exe,
                                                                      display):
    """A path of some 4,000 characters, more than the screen can show in the box: the box is
    cut to the screen's height, frame included, and its OK button stays where a click reaches
    it. The line in the output keeps the whole path."""
    # Nested folders, each within NAME_MAX, the whole path with the file's name within PATH_MAX;
    # wide letters, so that the text needs far more lines than the screen has.
    segment = ("WM" * 123)[:245]
    folder, _ = unwritable_folder(cleanups, display, "/".join([segment] * 16))
    length = len(str(folder))
    assert 3900 < length < 4096 - 64, length
    program = launch(exe, cwd=folder)
    window = program.wait_for_window()
    g = window.geometry()

    box, _, _ = press_for_error_box(program, window, g)
    texts = program.error_texts()
    assert len(texts) == 1 and f"«{program.path_text(folder)}/" in texts[0], texts

    left, top, right, bottom = box.frame()
    assert 0 <= left and right <= display.width, box.frame()
    assert 0 <= top and bottom <= display.height, box.frame()
    # Not a short box either: the text fills what the screen has room for.
    assert bottom - top > display.height // 2, box.frame()

    close_error_box(program, window, box, CLICK_ON_OK)
    assert_back_at(window, g)
    assert files(folder) == set()
    assert program.running()
