"""The About window: one instance, its look, the address that opens the home page, closing it,
and how it lives beside the main window (tray, capture, program end)."""

from __future__ import annotations

import sys
import time
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))

import harness  # noqa: E402  (the folder is put on the path just above)
from e1_support import (  # noqa: E402
    ABOUT_CLIENT, ABOUT_LABELS, ABOUT_TITLE, ADDRESS_LEFT_COVER, ADDRESS_RIGHT_COVER,
    ADDRESS_ROWS, HOME_PAGE, IMAGE1, IMAGE4, SETTLE, ProgramTestCase, UrlRecorder,
    artifacts_folder, blue_points, focus_by_click, frame_box, save_png, stays_viewable)

IMAGE1_CENTRE = (IMAGE1[0] + IMAGE1[2] // 2, IMAGE1[1] + IMAGE1[3] // 2)
IMAGE4_CENTRE = (IMAGE4[0] + IMAGE4[2] // 2, IMAGE4[1] + IMAGE4[3] // 2)
# Spots without an action, to click a window into the focus.
MAIN_QUIET_SPOT = (4, 150)
ABOUT_QUIET_SPOT = (10, 10)
ADDRESS_MIDDLE_ROW = (ADDRESS_ROWS[0] + ADDRESS_ROWS[1]) // 2
# A click or a key press that opens nothing has had its chance after this long.
NOTHING_OPENS_AFTER = 2.0


class AboutWindowTest(ProgramTestCase):
    def setUp(self):
        super().setUp()
        recorder_folder = self.cwd.parent / f"{self.cwd.name}-bin"
        recorder_folder.mkdir()
        self.addCleanup(self.remove_folder, recorder_folder)
        self.urls = UrlRecorder(recorder_folder)

    @staticmethod
    def remove_folder(folder: Path) -> None:
        for path in folder.iterdir():
            path.unlink()
        folder.rmdir()

    def open_about(self) -> tuple[harness.App, harness.Window, harness.Window]:
        """Starts the program, opens About from Image1 and moves it beside the main window.

        Both appear at the same default place under Wine, About on top; beside each other
        the main window's pictures stay clickable and the two read well in a picture.
        """
        app, main = self.start(env=self.urls.env())
        main.click(*IMAGE1_CENTRE)
        about = app.wait_for_window(ABOUT_TITLE)
        main_right = frame_box(main)[2]
        self.session.xdotool("windowmove", str(about.wid), str(main_right + 12),
                             str(main.geometry().y))
        about.wait_geometry(lambda g: g.x >= main_right and g.viewable)
        return app, main, about

    def viewable_windows(self, app: harness.App, title: str) -> list[harness.Window]:
        return [w for w in app.windows(title) if w.is_viewable()]

    def address_stretch(self, about: harness.Window) -> tuple[int, int]:
        """The first and last column of the address's blue letters."""
        points = harness.wait_until(
            lambda: blue_points(about.grab(), 0, ADDRESS_ROWS[0], ABOUT_CLIENT[0],
                                ADDRESS_ROWS[1]), 30, "the address to be drawn")
        columns = [x for x, _ in points]
        return min(columns), max(columns)

    def test_opens_one_about_window_of_the_designed_size_with_blue_texts(self):
        app, main, about = self.open_about()
        geometry = about.geometry()
        self.assertTrue(geometry.viewable)
        self.assertEqual((geometry.width, geometry.height), ABOUT_CLIENT)
        self.assertTrue(main.is_viewable())

        main.click(*IMAGE1_CENTRE)
        time.sleep(SETTLE)
        self.assertEqual(app.windows(ABOUT_TITLE), [about])
        self.assertEqual(sorted(app.windows(), key=lambda w: w.wid),
                         sorted([main, about], key=lambda w: w.wid))
        self.assertTrue(about.is_viewable())

        shot = about.grab()
        for text, (x, y, _, height) in ABOUT_LABELS.items():
            with self.subTest(text=text):
                points = blue_points(shot, 0, y, ABOUT_CLIENT[0], y + height)
                self.assertGreater(len(points), 40)
                # Left-aligned at the label's place; how far a text runs depends on the font.
                left = min(px for px, _ in points)
                self.assertTrue(x <= left <= x + 4, left)
        first, last = self.address_stretch(about)
        # Only the middle of the address shows: the black pictures cover both ends.
        self.assertGreaterEqual(first, ADDRESS_LEFT_COVER[0] + ADDRESS_LEFT_COVER[2])
        self.assertLess(last, ADDRESS_RIGHT_COVER[0])
        self.assertGreater(last - first, 40)

        boxes = [frame_box(main), frame_box(about)]
        left = max(min(b[0] for b in boxes), 0)
        top = max(min(b[1] for b in boxes), 0)
        right = min(max(b[2] for b in boxes), self.session.width)
        bottom = min(max(b[3] for b in boxes), self.session.height)
        save_png(self.session.grab().crop(left, top, right - left, bottom - top),
                 artifacts_folder() / "windows.png")

    def test_a_click_on_the_visible_address_opens_the_home_page_once(self):
        app, _, about = self.open_about()
        first, last = self.address_stretch(about)
        middle = (first + last) // 2
        cases = (("click", middle, 1, 1), ("double click", middle, 2, 1),
                 ("click on the left cover", 50, 1, 0),
                 ("click on the right cover", 280, 1, 0))
        for name, x, repeat, opened in cases:
            with self.subTest(name):
                before = len(self.urls.lines())
                about.click(x, ADDRESS_MIDDLE_ROW, repeat=repeat)
                if opened:
                    self.urls.wait_for_lines(before + opened)
                time.sleep(NOTHING_OPENS_AFTER)
                self.assertEqual(self.urls.lines()[before:], [HOME_PAGE] * opened)
                self.assertTrue(app.running())
                self.assertTrue(about.is_viewable())

    def test_closing_about_hides_it_and_image1_brings_the_same_one_back(self):
        app, main, about = self.open_about()
        focus_by_click(about, *ABOUT_QUIET_SPOT)
        self.session.key("alt+F4")
        about.wait_hidden()
        self.assertTrue(stays_viewable(main, SETTLE))
        self.assertTrue(app.running())
        self.assertEqual(self.viewable_windows(app, ABOUT_TITLE), [])

        main.click(*IMAGE1_CENTRE)
        self.assertEqual(app.wait_for_window(ABOUT_TITLE), about)
        time.sleep(SETTLE)
        self.assertEqual(self.viewable_windows(app, ABOUT_TITLE), [about])
        self.assertEqual(about.geometry().width, ABOUT_CLIENT[0])

    def test_f12_in_about_writes_nothing(self):
        app, main, about = self.open_about()
        focus_by_click(about, *ABOUT_QUIET_SPOT)
        before = self.files()
        for key in ("F12", "shift+F12"):
            with self.subTest(key=key):
                self.session.key(key)
                self.assertTrue(stays_viewable(main, NOTHING_OPENS_AFTER), "main window hid")
                self.assert_nothing_written(before)
                self.assertTrue(about.is_viewable())
        self.assertTrue(app.running())

    def test_an_open_about_window_shows_in_a_capture(self):
        app, main, about = self.open_about()
        shown = about.grab()
        place = about.geometry()
        focus_by_click(main, *MAIN_QUIET_SPOT)
        before = self.files()
        self.session.key("F12")
        shot = harness.wait_for_new_files(self.cwd, before)[0]
        harness.wait_for_file(shot)
        main.wait_viewable()
        self.assertTrue(about.is_viewable())
        captured = harness.Image.from_file(f"bmp:{shot}")
        part = captured.crop(place.x, place.y, place.width, place.height)
        difference = sum(abs(a - b) for a, b in zip(part.rgb, shown.rgb)) / len(shown.rgb)
        self.assertLess(difference, 2.0)

    def test_about_stays_while_the_main_window_is_in_the_tray(self):
        app, main, about = self.open_about()
        place = main.geometry()
        main.click(*IMAGE4_CENTRE)
        main.wait_hidden()
        self.assertTrue(stays_viewable(about, SETTLE))
        self.assertTrue(app.running())

        tray = self.session.tray_window()
        self.session.xdotool("mousemove", "--window", str(tray.wid), "10", "10", "click", "1")
        main.wait_viewable()
        self.assertEqual(main.geometry(), place)
        self.assertTrue(about.is_viewable())

    def test_closing_the_main_window_with_about_open_ends_the_program(self):
        app, main, about = self.open_about()
        focus_by_click(main, *MAIN_QUIET_SPOT)
        self.session.key("alt+F4")
        self.assert_ends_cleanly(app)
        self.assertFalse(main.exists())
        self.assertFalse(about.exists())


if __name__ == "__main__":
    unittest.main()
