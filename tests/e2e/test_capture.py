"""F12 and its shot file: name, header, size, content, numbering; the window's round trip."""

from __future__ import annotations

import contextlib
import sys
import time
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))

import e2_shots  # noqa: E402  (the folder is put on the path just above)
import harness  # noqa: E402
from e2_shots import SETTLE, Bmp  # noqa: E402


class CaptureTest(e2_shots.ProgramTestCase):
    @classmethod
    def setUpClass(cls) -> None:
        super().setUpClass()
        cls.enterClassContext(e2_shots.patterned_root(cls.session))

    def assert_header(self, shot: Bmp, bits: int, session: harness.Session) -> None:
        size = self.expected_size(session, bits)
        self.assertEqual(shot.header(), {
            "magic": b"BM", "size field": size, "offset": e2_shots.BMP_HEADER,
            "info size": 40, "width": session.width, "height": session.height,
            "planes": 1, "bits": bits, "compression": 0})
        self.assertEqual(len(shot.data), size)

    def test_f12_writes_one_shot_of_the_screen_without_the_window(self):
        for locale in e2_shots.LOCALES:
            with self.subTest(locale=locale), contextlib.ExitStack() as stack:
                self.wait_for_no_client_windows()
                # What the screen shows with no window of ours on it.
                background = self.session.grab()
                folder = self.new_folder()
                app, window = self.start(folder, locale)
                stack.callback(app.kill)  # its window must not be behind the next one's
                geometry = window.geometry()
                box = (geometry.x, geometry.y, geometry.width, geometry.height)
                behind = background.crop(*box)

                def painted() -> bool:
                    # Mostly unlike what is behind it: then the comparison with the shot below
                    # means something (Wine paints a little after it maps).
                    return e2_shots.differing_pixels(window.grab(), behind) > \
                        geometry.width * geometry.height // 2

                harness.wait_until(painted, 30, "the window to be painted")

                path, pressed, seen = self.press_and_wait_for_shot(window, folder)
                self.assert_back_at(window, geometry)
                time.sleep(SETTLE)
                self.assertEqual(harness.list_files(folder), {path})
                self.assert_named_for(path, locale, pressed, seen)

                shot = Bmp.read(path)
                self.assert_header(shot, 32, self.session)
                picture = shot.image()
                in_window = e2_shots.differing_pixels(picture, background, box)
                anywhere = e2_shots.differing_pixels(picture, background)
                if in_window or anywhere:
                    name = f"test_capture/{locale}"
                    e2_shots.save_picture(picture, f"{name}-shot")
                    e2_shots.save_picture(background, f"{name}-background")
                self.assertEqual(in_window, 0, "pixels of the window's area differ from the "
                                 "background behind it")
                self.assertEqual(anywhere, 0, "pixels of the shot differ from the screen")
                self.assertTrue(app.running())

    def test_f12_with_shift_ctrl_or_alt_captures_too(self):
        folder = self.new_folder()
        app, window = self.start(folder)
        geometry = window.geometry()
        for keys in ("shift+F12", "ctrl+F12", "alt+F12"):
            with self.subTest(keys=keys):
                before = harness.list_files(folder)
                path, pressed, seen = self.press_and_wait_for_shot(window, folder, keys)
                self.assert_named_for(path, "ru_RU.UTF-8", pressed, seen)
                self.assert_back_at(window, geometry)
                time.sleep(SETTLE)
                self.assertEqual(harness.list_files(folder), before | {path})

    def test_other_keys_write_nothing_and_leave_the_window_shown(self):
        folder = self.new_folder()
        app, window = self.start(folder)
        geometry = window.geometry()
        for keys in ("F11", "shift+F11", "F1", "Return", "Escape", "space", "a", "Print"):
            with self.subTest(keys=keys):
                window.key(keys)
                time.sleep(SETTLE)
                self.assertEqual(harness.list_files(folder), set())
                self.assertTrue(app.running())
                self.assertEqual(window.geometry(), geometry)

    def test_f12_twice_in_a_row_keeps_both_shots(self):
        folder = self.new_folder()
        app, window = self.start(folder)
        geometry = window.geometry()
        window.activate()
        pressed = time.time()
        self.session.key("F12")
        # The second press as soon as the window can take it again: well within a second of
        # the first shot, often in the same second.
        window.wait_hidden(30)
        harness.wait_until(lambda: window.is_viewable(), 30, "the window back after a shot")
        window.key("F12")
        files = harness.wait_for_new_files(folder, set(), count=2, timeout=30)
        seen = time.time()
        self.assertEqual(len(files), 2, [p.name for p in files])
        for path in files:
            harness.wait_for_file(path, size=self.expected_size(), timeout=30)
            self.assertEqual(Bmp.read(path).header()["magic"], b"BM")
        self.assert_back_at(window, geometry)

        bases = {}
        for path in files:
            number = 2 if path.name.endswith(" (2).jpeg") else 1
            bases[path] = self.assert_named_for(path, "ru_RU.UTF-8", pressed, seen, number)
        names = sorted(path.name for path in files)
        if len(set(bases.values())) == 1:  # the same second: the later one is numbered
            base = next(iter(bases.values()))
            self.assertEqual(names, sorted([base, e2_shots.numbered(base, 2)]))
        else:
            self.assertEqual(names, sorted(bases.values()), "numbered without a clash")
        time.sleep(SETTLE)
        self.assertEqual(harness.list_files(folder), set(files))

    def test_a_taken_name_is_never_overwritten(self):
        folder = self.new_folder()
        app, window = self.start(folder)
        # Every name the next minute can give is taken, and so is its "(2)": the shot must
        # become "(3)" and leave the others as they were.
        now = time.time()
        taken = {}
        for name in e2_shots.shot_names("ru_RU.UTF-8", now - 2, now + 60):
            for number in (1, 2):
                path = folder / e2_shots.numbered(name, number)
                content = f"kept {path.name}".encode()
                path.write_bytes(content)
                taken[path] = content

        path, pressed, seen = self.press_and_wait_for_shot(window, folder)
        self.assert_named_for(path, "ru_RU.UTF-8", pressed, seen, number=3)
        self.assertEqual(Bmp.read(path).header()["size field"], self.expected_size())
        time.sleep(SETTLE)
        self.assertEqual(harness.list_files(folder), set(taken) | {path})
        for old, content in taken.items():
            self.assertEqual(old.read_bytes(), content, old.name)

    def test_a_16_bit_screen_gives_a_16_bit_shot(self):
        with harness.Session(self.session.width, self.session.height, 16,
                             first_display=self.session.number + 1) as deep16:
            folder = self.new_folder()
            app, window = self.start(folder, session=deep16)
            try:
                geometry = window.geometry()
                size = self.expected_size(deep16, 16)
                path, pressed, seen = self.press_and_wait_for_shot(window, folder, size=size)
                self.assert_header(Bmp.read(path), 16, deep16)
                self.assert_named_for(path, "ru_RU.UTF-8", pressed, seen)
                self.assert_back_at(window, geometry)
                time.sleep(SETTLE)
                self.assertEqual(harness.list_files(folder), {path})
            finally:
                app.kill()  # before its display goes

if __name__ == "__main__":
    unittest.main()
