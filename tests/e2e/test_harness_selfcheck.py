"""Checks the end-to-end harness itself against Wine's own Notepad.

Run inside a test session (shares its display and Wine server):

    python3 tests/e2e/session.py --prefix build/windows/wineprefix -- \\
        python3 -m unittest discover -s tests/e2e -p 'test_*.py'

or alone with SNIMAR_WINEPREFIX pointing at an existing prefix.
"""

from __future__ import annotations

import os
import sys
import tempfile
import threading
import time
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))

import harness  # noqa: E402  (the folder is put on the path just above)

# Notepad's titles as Wine's translations give them: they prove the locale reached the program.
NOTEPAD = {
    "ru_RU.UTF-8": ("(без заголовка) - Блокнот", "Блокнот"),
    "en_US.UTF-8": ("Untitled - Notepad", "Notepad"),
}


class WaitForFileTest(unittest.TestCase):
    def test_returns_only_once_a_file_written_in_pieces_is_complete(self):
        with tempfile.TemporaryDirectory() as folder:
            path = Path(folder) / "shot.bmp"

            def write_slowly():
                with open(path, "wb") as handle:
                    for _ in range(4):
                        handle.write(b"\0" * 1000)
                        handle.flush()
                        time.sleep(0.1)

            writer = threading.Thread(target=write_slowly)
            writer.start()
            try:
                self.assertEqual(harness.wait_for_file(path, timeout=10), 4000)
                self.assertEqual(harness.wait_for_file(path, size=4000, timeout=10), 4000)
            finally:
                writer.join()
            with self.assertRaises(harness.WaitTimeout):
                harness.wait_for_file(path, size=5000, timeout=0.3)


@unittest.skipUnless(os.environ.get(harness.ENV_WINEPREFIX),
                     f"needs an existing Wine prefix in ${harness.ENV_WINEPREFIX}")
class NotepadTest(harness.SessionTestCase):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.logs = cls.enterClassContext(tempfile.TemporaryDirectory())

    def notepad(self, locale: str, name: str) -> harness.App:
        # Started by path, as the program under test is: "wine notepad" would go through
        # start.exe and the shell's ShellExecuteEx, which now and then fails on a busy machine.
        exe = self.prefix.path / "drive_c" / "windows" / "system32" / "notepad.exe"
        return harness.App(exe, self.session, self.prefix, locale=locale,
                           log_dir=self.logs, name=name)

    def test_finds_types_into_and_closes_notepad_in_each_locale(self):
        for locale, (title, prompt_title) in NOTEPAD.items():
            with self.subTest(locale=locale), self.notepad(locale, locale) as app:
                window = app.wait_for_window(title)
                geometry = window.geometry()
                self.assertTrue(geometry.viewable)
                self.assertGreater(geometry.width, 100)
                self.assertLessEqual(geometry.x + geometry.width, self.session.width)

                window.type_text("x")
                window.key("alt+F4")
                # Notepad asks to save only if the letter arrived.
                prompt = app.wait_for_window(prompt_title, 10)
                prompt.key("Tab", "space")  # Yes, No, Cancel: Tab moves to "No"
                self.assertEqual(app.wait_exit(15), 0)
                harness.wait_until(lambda: not app.pids(), 10, "Notepad's processes to end")

    def test_puts_back_the_dpi_it_changed_even_when_it_was_absent(self):
        original = self.prefix.log_pixels()
        self.prefix.set_log_pixels(144)
        self.prefix.set_log_pixels(120)
        self.assertEqual(self.prefix.log_pixels(), 120)
        self.prefix.restore_registry()
        self.assertEqual(self.prefix.log_pixels(), original)

    def test_tells_apart_two_programs_with_the_same_title(self):
        title = NOTEPAD["en_US.UTF-8"][0]
        with self.notepad("en_US.UTF-8", "first") as first, \
                self.notepad("en_US.UTF-8", "second") as second:
            first_window = first.wait_for_window(title)
            second_window = second.wait_for_window(title)
            self.assertNotEqual(first_window, second_window)
            second_window.activate()  # the newest takes the focus once shown: let it, first
            self.assertEqual(first.windows(), [first_window])

            first_window.key("alt+F4")
            self.assertEqual(first.wait_exit(15), 0)
            self.assertTrue(second.running())
            self.assertEqual(second.windows(), [second_window])


class OwnDisplayTest(unittest.TestCase):
    def test_starts_a_display_of_the_asked_depth_and_stops_it_by_pid(self):
        with harness.Session(800, 600, 16, attach=True) as session:
            self.assertTrue(session.owned)
            self.assertEqual(harness.Session._query_screen(session.display), (800, 600, 16))
            xvfb = session._xvfb
            number = session.number
        self.assertIsNotNone(xvfb.poll())
        self.assertFalse(os.path.exists(f"/tmp/.X{number}-lock"))


if __name__ == "__main__":
    unittest.main()
