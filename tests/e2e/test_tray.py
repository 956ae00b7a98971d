"""The way to the tray and back: Image4, clicks on the icon, and a restarted taskbar."""

from __future__ import annotations

import os
import sys
import time
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))

import e2_shots  # noqa: E402  (the folder is put on the path just above)
import harness  # noqa: E402
from e2_shots import IMAGE4_CENTRE, IMAGE5_CENTRE, SETTLE, TITLE  # noqa: E402

# Inside the first icon of Wine's tray window.
ICON = (10, 10)


class TrayTest(e2_shots.ProgramTestCase):
    def start_program(self) -> tuple[harness.App, harness.Window, harness.Geometry, Path]:
        folder = self.new_folder()
        app, window = self.start(folder)
        return app, window, window.geometry(), folder

    def to_tray(self, window: harness.Window) -> harness.Window:
        """Clicks Image4; returns Wine's tray window once it shows the program's icon."""
        window.click(*IMAGE4_CENTRE)
        window.wait_hidden(30)
        tray = self.session.tray_window(30)
        harness.wait_until(lambda: e2_shots.tray_icon_count(self.session) == 1, 30,
                           "one icon in the tray")
        return tray

    def assert_restored(self, app: harness.App, window: harness.Window,
                        geometry: harness.Geometry) -> None:
        """The window is back as it was, alone (no error box), and the icon is gone."""
        self.assert_back_at(window, geometry)
        harness.wait_until(lambda: e2_shots.tray_icon_count(self.session) == 0, 30,
                           "the icon to leave the tray")
        time.sleep(SETTLE)
        self.assertTrue(window.is_viewable(), "the window went away again")
        self.assertEqual(window.geometry(), geometry)
        self.assertEqual([w for w in app.windows(TITLE) if w.is_viewable()], [window],
                         "another window titled like the program (an error box?)")
        self.assertEqual(e2_shots.tray_icon_count(self.session), 0)
        self.assertTrue(app.running())

    def test_image4_hides_the_window_and_a_click_on_the_icon_brings_it_back(self):
        app, window, geometry, _ = self.start_program()
        for clicks in (1, 2):
            with self.subTest(clicks=clicks):
                tray = self.to_tray(window)
                self.assertFalse(window.is_viewable())
                tray.click(*ICON, repeat=clicks)
                self.assert_restored(app, window, geometry)

    def test_a_right_click_on_the_icon_does_nothing(self):
        app, window, geometry, _ = self.start_program()
        tray = self.to_tray(window)
        tray.click(*ICON, button=3)
        time.sleep(SETTLE)
        self.assertFalse(window.is_viewable())
        self.assertEqual(e2_shots.tray_icon_count(self.session), 1)
        self.assertEqual(app.popup_windows(), [])
        # The icon still answers a left click afterwards.
        tray.click(*ICON)
        self.assert_restored(app, window, geometry)

    def test_image5_does_nothing(self):
        app, window, geometry, folder = self.start_program()
        window.click(*IMAGE5_CENTRE)
        window.click(*IMAGE5_CENTRE, repeat=2)
        time.sleep(SETTLE)
        self.assertTrue(window.is_viewable())
        self.assertEqual(window.geometry(), geometry)
        self.assertEqual(e2_shots.tray_icon_count(self.session), 0)
        self.assertEqual(app.windows(TITLE), [window])
        self.assertEqual(harness.list_files(folder), set())

    def test_f12_works_after_the_return_from_the_tray(self):
        app, window, geometry, folder = self.start_program()
        tray = self.to_tray(window)
        tray.click(*ICON)
        self.assert_restored(app, window, geometry)
        path, pressed, seen = self.press_and_wait_for_shot(window, folder)
        self.assert_named_for(path, "ru_RU.UTF-8", pressed, seen)
        self.assert_back_at(window, geometry)
        time.sleep(SETTLE)
        self.assertEqual(harness.list_files(folder), {path})

    def test_a_restarted_taskbar_keeps_one_working_icon(self):
        app, window, geometry, _ = self.start_program()
        broadcast = os.environ.get("SNIMAR_TASKBAR_CREATED")
        if not broadcast:
            self.skipTest("needs SNIMAR_TASKBAR_CREATED")

        # Not in the tray: the broadcast adds no icon.
        self.assertEqual(e2_shots.run_wine(self.prefix, self.session, broadcast).returncode, 0)
        time.sleep(SETTLE)
        self.assertEqual(e2_shots.tray_icon_count(self.session), 0)
        self.assertTrue(window.is_viewable())

        tray = self.to_tray(window)
        self.assertEqual(e2_shots.run_wine(self.prefix, self.session, broadcast).returncode, 0)
        time.sleep(SETTLE)
        self.assertFalse(window.is_viewable())
        self.assertEqual(e2_shots.tray_icon_count(self.session), 1)
        self.assertEqual([w for w in app.windows(TITLE) if w.is_viewable()], [],
                         "a window (an error box?) appeared")
        tray = self.session.tray_window(30)
        tray.click(*ICON)
        self.assert_restored(app, window, geometry)


if __name__ == "__main__":
    unittest.main()
