"""The program starts: its one window, how it looks, which keys it ignores, how it ends, and how
its layout follows the screen's dpi."""

from __future__ import annotations

import contextlib
import sys
import time
import unittest
from pathlib import Path
from typing import Optional

sys.path.insert(0, str(Path(__file__).resolve().parent))

import harness  # noqa: E402  (the folder is put on the path just above)
from e1_support import (  # noqa: E402
    ABOUT_CLIENT, ABOUT_TITLE, IMAGE1, IMAGE4, IMAGE5, MAIN_CLIENT, MAIN_TEXT_ROWS, MAIN_TITLE,
    SETTINGS_TITLE, SETTLE, TEXT_LEFT, ProgramTestCase, artifacts_folder, blue_points,
    focus_by_click, frame_box, is_black, mul_div, picture_difference, resource_picture,
    save_png, scale, stays_viewable)

# Places of the main window with nothing drawn on them.
EMPTY_SPOTS = [(0, 0), (344, 0), (0, 159), (344, 159), (170, 4), (240, 30), (300, 140),
               (100, 145)]
# A spot to click that has no action.
QUIET_SPOT = (4, 150)
# Mean difference per channel allowed between a picture on screen and its file: the system's
# decoder may round differently from ImageMagick's, a misplaced picture differs by far more.
PICTURE_TOLERANCE = 4.0


class StartupTest(ProgramTestCase):
    def test_shows_one_main_window_of_the_designed_size(self):
        app, window = self.start()
        # Anything else the program shows at start-up would be up by now.
        time.sleep(SETTLE)
        windows = app.windows()
        self.assertEqual(windows, [window])
        self.assertEqual(window.title, MAIN_TITLE)
        geometry = window.geometry()
        self.assertTrue(geometry.viewable)
        self.assertEqual((geometry.width, geometry.height), MAIN_CLIENT)
        self.assertTrue(0 <= geometry.x and geometry.x + geometry.width <= self.session.width
                        and 0 <= geometry.y and geometry.y + geometry.height
                        <= self.session.height, f"window off the screen: {geometry}")
        self.assertEqual(app.popup_windows(), [])
        for title in (SETTINGS_TITLE, ABOUT_TITLE):
            with self.subTest(hidden=title):
                self.assertEqual([w for w in self.session.find_windows(title, app.owns_pid)
                                  if w.is_viewable()], [])

    def test_draws_the_black_window_with_blue_texts_and_pictures_in_place(self):
        app, window = self.start()
        geometry = window.geometry()
        screen = self.settled_screen(window, [IMAGE4, IMAGE1, IMAGE5])
        shot = screen.crop(geometry.x, geometry.y, geometry.width, geometry.height)

        left, top, right, bottom = frame_box(window)
        margin = 8
        left, top = max(left - margin, 0), max(top - margin, 0)
        right = min(right + margin, self.session.width)
        bottom = min(bottom + margin, self.session.height)
        save_png(screen.crop(left, top, right - left, bottom - top),
                 artifacts_folder() / "main-window.png")

        for spot in EMPTY_SPOTS:
            with self.subTest(black=spot):
                self.assertTrue(is_black(shot.pixel(*spot)), shot.pixel(*spot))

        arrows = resource_picture("arrows.jpg")
        info = resource_picture("info.jpg")
        for name, box, picture in (("Image4", IMAGE4, arrows), ("Image1", IMAGE1, info),
                                   ("Image5", IMAGE5, arrows)):
            with self.subTest(picture=name):
                x, y, width, height = box
                self.assertLessEqual(picture_difference(shot, x, y, picture, width, height),
                                     PICTURE_TOLERANCE)
                self.assertGreater(len(blue_points(shot, *self.box(box))), 50)
        # A few strokes of the arrows and of the "i", by hand: bluish where the files are.
        for spot in ((251, 11), (282, 11), (309, 10), (221, 116)):
            with self.subTest(blue=spot):
                red, green, blue = shot.pixel(*spot)
                self.assertTrue(blue > 150 and blue > red + 80, (red, green, blue))

        for top_row in MAIN_TEXT_ROWS:
            with self.subTest(text_row=top_row):
                # Left of the pictures only: the arrows of Image5 share the last row.
                points = blue_points(shot, 0, top_row, 215, top_row + 16)
                self.assertGreater(len(points), 100)
                self.assertTrue(TEXT_LEFT <= min(x for x, _ in points) <= TEXT_LEFT + 6,
                                min(x for x, _ in points))

    def test_keys_other_than_f12_do_nothing(self):
        app, window = self.start()
        focus_by_click(window, *QUIET_SPOT)
        place = window.geometry()
        before = self.files()
        for key in ("a", "Return", "Escape", "F11", "space", "Tab", "F1", "ctrl+s"):
            with self.subTest(key=key):
                self.session.key(key)
                self.assertTrue(stays_viewable(window, SETTLE), f"{key} hid the window")
                self.assertTrue(app.running())
                self.assertEqual(window.geometry(), place)
                self.assertEqual(app.windows(), [window])
                self.assert_nothing_written(before)
        # The keys did reach the window: F12 from the same place writes a picture.
        self.session.key("F12")
        harness.wait_for_new_files(self.cwd, before)
        window.wait_viewable()

    def test_alt_f4_ends_the_program(self):
        app, window = self.start()
        focus_by_click(window, *QUIET_SPOT)
        self.session.key("alt+F4")
        self.assert_ends_cleanly(app)
        self.assertFalse(window.exists())
        self.assertEqual(app.windows(), [])

    def test_layout_follows_a_larger_dpi(self):
        try:
            self.prefix.set_log_pixels(144)
            app, window = self.start()
            geometry = window.geometry()
            fits = [h for h in range(14, 41)
                    if (mul_div(MAIN_CLIENT[0], h, 13), mul_div(MAIN_CLIENT[1], h, 13))
                    == (geometry.width, geometry.height)]
            self.assertEqual(len(fits), 1, f"no text height explains the client size "
                             f"{geometry.width}x{geometry.height}")
            h = fits[0]

            image4 = scale(IMAGE4, h)
            screen = self.settled_screen(window, [scale(box, h) for box in (IMAGE4, IMAGE1)])
            shot = screen.crop(geometry.x, geometry.y, geometry.width, geometry.height)
            # The pictures keep their size and start at their controls' scaled corners.
            for name, box, picture in (("Image4", IMAGE4, "arrows.jpg"),
                                       ("Image1", IMAGE1, "info.jpg"),
                                       ("Image5", IMAGE5, "arrows.jpg")):
                with self.subTest(picture=name):
                    x, y, width, height = scale(box, h)
                    self.assertLessEqual(picture_difference(shot, x, y, resource_picture(
                        picture), width, height), PICTURE_TOLERANCE)
            red, green, blue = shot.pixel(image4[0] + 4, image4[1] + 2)
            self.assertTrue(blue > 150 and blue > red + 80, (red, green, blue))
            text_left = mul_div(TEXT_LEFT, h, 13)
            for top_row in MAIN_TEXT_ROWS:
                with self.subTest(text_row=top_row):
                    top = mul_div(top_row, h, 13)
                    points = blue_points(shot, 0, top, mul_div(215, h, 13),
                                         top + mul_div(16, h, 13))
                    self.assertGreater(len(points), 100)
                    self.assertTrue(text_left <= min(x for x, _ in points) <= text_left + 8,
                                    min(x for x, _ in points))

            # The designed centre of Image1 is empty space now; its scaled centre opens About.
            window.click(IMAGE1[0] + IMAGE1[2] // 2, IMAGE1[1] + IMAGE1[3] // 2)
            time.sleep(SETTLE)
            self.assertEqual([w for w in app.windows(ABOUT_TITLE) if w.is_viewable()], [])
            x, y, width, height = scale(IMAGE1, h)
            window.click(x + width // 2, y + height // 2)
            about = app.wait_for_window(ABOUT_TITLE)
            expected = (mul_div(ABOUT_CLIENT[0], h, 13), mul_div(ABOUT_CLIENT[1], h, 13))
            with contextlib.suppress(harness.WaitTimeout):
                about.wait_geometry(lambda g: (g.width, g.height) == expected, timeout=5)
            about_size = about.geometry()
            self.assertEqual((about_size.width, about_size.height), expected)
        finally:
            self.prefix.restore_registry()

    def settled_screen(self, window: harness.Window,
                       pictures: list[tuple[int, int, int, int]]) -> harness.Image:
        """The screen once the window is on top and fully drawn: every picture box (x, y,
        width, height) shows blue and two grabs in a row agree."""
        focus_by_click(window, *QUIET_SPOT)  # raises it above anything left on the screen
        last: list[bytes] = [b""]

        def settled() -> Optional[harness.Image]:
            geometry = window.geometry()
            screen = self.session.grab()
            shot = screen.crop(geometry.x, geometry.y, geometry.width, geometry.height)
            same = shot.rgb == last[0]
            last[0] = shot.rgb
            drawn = all(blue_points(shot, *self.box(box)) for box in pictures)
            return screen if same and drawn else None

        return self.wait_condition(settled, "the window to be completely drawn")

    @staticmethod
    def box(box: tuple[int, int, int, int]) -> tuple[int, int, int, int]:
        """(x, y, width, height) -> (left, top, right, bottom)."""
        x, y, width, height = box
        return x, y, x + width, y + height


if __name__ == "__main__":
    unittest.main()
