"""A shot that cannot be written: one error box naming the file, nothing left behind.

Needs root: the folder is made unwritable with ``chattr +i`` (ext4 and the like) or is a full
tiny tmpfs. Both are undone when the test ends, the program having ended first.
"""

from __future__ import annotations

import contextlib
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import unittest
from pathlib import Path
from typing import Callable, Iterator

sys.path.insert(0, str(Path(__file__).resolve().parent))

import e2_shots  # noqa: E402  (the folder is put on the path just above)
import harness  # noqa: E402
from e2_shots import SETTLE, TITLE  # noqa: E402

# Wine writes each message box's text to its log under this channel.
TRACE_BOXES = {"WINEDEBUG": "-all,+msgbox"}


def _candidate_parents() -> list[str]:
    """Where a folder may be made immutable: /tmp last, as it may be tmpfs or overlay."""
    parents = ["/var/tmp"]
    artifacts = os.environ.get("SNIMAR_ARTIFACTS")
    if artifacts:
        parents.append(str(Path(artifacts).parent))  # the build folder
    parents.append(tempfile.gettempdir())
    return parents


def _quiet(*cmd: str) -> bool:
    return subprocess.run(cmd, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL, timeout=30).returncode == 0


@contextlib.contextmanager
def unwritable_folder() -> Iterator[tuple[Path, Callable[[], None]]]:
    """An empty folder nobody, root included, can create files in; with its cure.

    Short paths: Wine's trace of a message box keeps only the first 300 or so characters.
    """
    for parent in _candidate_parents():
        if not os.path.isdir(parent):
            continue
        folder = Path(tempfile.mkdtemp(prefix="shot-", dir=parent))
        locked = False
        try:
            if _quiet("lsattr", "-d", str(folder)) and _quiet("chattr", "+i", str(folder)):
                locked = True
                try:
                    (folder / "probe").touch()
                except PermissionError:
                    def cure() -> None:
                        harness.run(["chattr", "-i", str(folder)])

                    yield folder, cure
                    return
                (folder / "probe").unlink()
        finally:
            if locked:
                _quiet("chattr", "-i", str(folder))
            shutil.rmtree(folder, ignore_errors=True)
    raise unittest.SkipTest(f"chattr +i works in none of {_candidate_parents()}")


@contextlib.contextmanager
def full_tmpfs() -> Iterator[tuple[Path, Callable[[], None]]]:
    """A 256 KiB tmpfs (a shot is megabytes); its cure makes it large enough."""
    folder = Path(tempfile.mkdtemp(prefix="shot-"))
    try:
        if not _quiet("mount", "-t", "tmpfs", "-o", "size=256k", "tmpfs", str(folder)):
            raise unittest.SkipTest(f"cannot mount a tmpfs on {folder}")

        def cure() -> None:
            harness.run(["mount", "-o", "remount,size=64m", str(folder)])

        try:
            yield folder, cure
        finally:
            _unmount(folder)
    finally:
        with contextlib.suppress(OSError):
            folder.rmdir()


def _unmount(folder: Path) -> None:
    """Unmounts once the program's processes have let go of the folder (their working one)."""
    try:
        harness.wait_until(lambda: _quiet("umount", str(folder)), 30, f"{folder} to unmount")
    except harness.WaitTimeout:
        _quiet("umount", "-l", str(folder))  # detached at least; the test reports the rest
        raise


CAUSES = {"unwritable folder": unwritable_folder, "full disk": full_tmpfs}


@unittest.skipUnless(hasattr(os, "geteuid") and os.geteuid() == 0,
                     "needs root, for chattr +i and mount")
@unittest.skipUnless(shutil.which("chattr") and shutil.which("lsattr") and
                     shutil.which("mount"), "needs chattr, lsattr and mount")
class CaptureFailureTest(e2_shots.ProgramTestCase):
    def boxes(self, app: harness.App, main: harness.Window) -> list[harness.Window]:
        """The program's shown windows titled like it, besides the main one: error boxes."""
        return [w for w in app.windows(TITLE) if w != main and w.is_viewable()]

    def test_a_failed_write_is_reported_once_and_leaves_nothing(self):
        for cause, make in CAUSES.items():
            with self.subTest(cause=cause), contextlib.ExitStack() as stack:
                folder, cure = stack.enter_context(make())
                app, window = self.start(folder, env=TRACE_BOXES)
                stack.callback(app.kill)  # before the folder is undone
                geometry = window.geometry()

                window.activate()
                pressed = time.time()
                self.session.key("F12")
                box = harness.wait_until(lambda: self.boxes(app, window), 30,
                                         "an error box")[0]
                seen = time.time()
                self.assert_back_at(window, geometry)
                self.assertEqual(self.boxes(app, window), [box])
                self.assertEqual(harness.list_files(folder), set())

                texts = e2_shots.message_box_texts(app.stderr_text())
                self.assertEqual(len(texts), 1, texts)
                match = re.search(r"«([^»]*)»\.\s*(\S.*)", texts[0])
                self.assertIsNotNone(match, f"no «path». reason in {texts[0]!r}")
                path, reason = match.group(1), match.group(2)
                directory, _, name = path.rpartition("\\")
                self.assertEqual(directory, e2_shots.windows_path(folder))
                self.assert_named_for(Path(name), "ru_RU.UTF-8", pressed, seen)
                self.assertNotEqual(reason.strip(" ."), "", texts[0])

                box.key("Return")
                box.wait_hidden(30)
                time.sleep(2 * SETTLE)
                self.assertEqual(self.boxes(app, window), [], "a second box")
                self.assertEqual(len(e2_shots.message_box_texts(app.stderr_text())), 1)
                self.assertEqual(harness.list_files(folder), set())
                self.assertTrue(window.is_viewable())
                self.assertTrue(app.running())

                # With the cause gone the next shot is written as usual.
                cure()
                path, pressed, seen = self.press_and_wait_for_shot(window, folder)
                self.assert_named_for(path, "ru_RU.UTF-8", pressed, seen)
                self.assert_back_at(window, geometry)
                time.sleep(SETTLE)
                self.assertEqual(harness.list_files(folder), {path})
                self.assertEqual(self.boxes(app, window), [])


if __name__ == "__main__":
    unittest.main()
