"""The launcher's show command: a shortcut set to run maximised or minimised starts it so."""

from __future__ import annotations

import os
import unittest

import harness
from e1_support import MAIN_TITLE, ProgramTestCase


class LaunchTest(ProgramTestCase):
    SW_SHOWMAXIMIZED = 3
    SW_SHOWMINNOACTIVE = 7  # what a shortcut set to run minimised asks for

    def start_with(self, show_command: int) -> tuple[harness.App, harness.Window]:
        # The launcher waits for the program, so the program stays this test's to stop.
        app = harness.App(os.environ["SNIMAR_LAUNCH"], self.session, self.prefix, cwd=self.cwd,
                          args=[str(show_command), self.exe])
        self.addCleanup(app.__exit__, None, None, None)
        app.start()
        return app, app.wait_for_window(MAIN_TITLE, viewable=False)

    def test_maximised_when_asked(self):
        _, window = self.start_with(self.SW_SHOWMAXIMIZED)
        geometry = window.wait_geometry(lambda g: g.viewable and g.width > 345)
        self.assertGreater(geometry.width, self.session.width * 9 // 10)
        self.assertGreater(geometry.height, self.session.height * 8 // 10)

    def test_minimised_when_asked(self):
        _, window = self.start_with(self.SW_SHOWMINNOACTIVE)
        window.wait_hidden()  # minimised: the window manager keeps it unmapped
        self.assertTrue(window.exists())


if __name__ == "__main__":
    unittest.main()
