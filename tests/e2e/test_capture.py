"""F12 and its shot file: name, header, size, content, numbering; the window's round trip."""

from __future__ import annotations

import time

import pytest

from builds import x11_only
from program import (BMP_HEADER, assert_back_at, assert_still, bmp_header, bmp_size,
                     differing_pixels, numbered, press_for_named_shot, press_for_shot, rgb,
                     save_png, shot_base, shot_names, wait_for_file, wait_for_new_files)
from xdisplay import Display, wait_until


@pytest.fixture(scope="module", autouse=True)
def patterned(display):
    with display.patterned_root():
        yield


def expected_header(display, bits):
    return {"magic": b"BM", "size field": bmp_size(display.width, display.height, bits),
            "offset": BMP_HEADER, "info size": 40, "width": display.width,
            "height": display.height, "planes": 1, "bits": bits, "compression": 0}


@pytest.mark.parametrize("locale", ["ru_RU.UTF-8", "en_US.UTF-8"])
def test_f12_writes_one_shot_of_the_screen_without_the_window(start, display, folder,
                                                              artifacts, no_windows_left,
                                                              locale):
    background = display.grab()  # the screen with no window of ours on it
    program, window = start(locale=locale)
    g = window.geometry()
    behind = background[g.y:g.y + g.height, g.x:g.x + g.width]
    # Mostly unlike what is behind it: then the comparison with the shot below means
    # something (Wine paints a little after it maps).
    wait_until(lambda: differing_pixels(window.grab(), behind) > g.width * g.height // 2, 30,
               "the window to be painted")

    path, pressed, seen = press_for_shot(window, folder)
    assert_back_at(window, g)
    assert_still(folder, {path})
    shot_base(path.name, locale, pressed, seen)
    assert bmp_header(path) == expected_header(display, 32)
    assert path.stat().st_size == bmp_size(display.width, display.height, 32)
    picture = rgb(path)
    in_window = differing_pixels(picture[g.y:g.y + g.height, g.x:g.x + g.width], behind)
    anywhere = differing_pixels(picture, background)
    if in_window or anywhere:
        save_png(picture, artifacts / f"test_capture/{locale}-shot.png")
        save_png(background, artifacts / f"test_capture/{locale}-background.png")
    assert in_window == 0, "pixels of the window's area differ from the background behind it"
    assert anywhere == 0, "pixels of the shot differ from the screen"
    assert program.running()


@pytest.mark.parametrize("keys", ["shift+F12", "ctrl+F12", "alt+F12"])
def test_f12_with_shift_ctrl_or_alt_captures_too(start, folder, keys):
    program, window = start()
    g = window.geometry()
    path = press_for_named_shot(window, folder, g, keys=keys)
    assert_still(folder, {path})


def test_f12_twice_in_a_row_keeps_both_shots(start, display, folder):
    program, window = start()
    g = window.geometry()
    window.activate()
    pressed = time.time()
    display.key("F12")
    # The second press as soon as the window can take it again: well within a second of the
    # first shot, often in the same second.
    window.wait_hidden()
    window.wait_viewable()
    window.key("F12")
    shots = wait_for_new_files(folder, set(), count=2)
    seen = time.time()
    assert len(shots) == 2, [p.name for p in shots]
    for path in shots:
        wait_for_file(path, bmp_size(display.width, display.height, 32))
        assert bmp_header(path)["magic"] == b"BM"
    assert_back_at(window, g)

    bases = {path: shot_base(path.name, "ru_RU.UTF-8", pressed, seen,
                             2 if path.name.endswith(" (2).jpeg") else 1) for path in shots}
    names = sorted(path.name for path in shots)
    if len(set(bases.values())) == 1:  # the same second: the later one is numbered
        base = next(iter(bases.values()))
        assert names == sorted([base, numbered(base, 2)])
    else:
        assert names == sorted(bases.values()), "numbered without a clash"
    assert_still(folder, set(shots))


def test_a_taken_name_is_never_overwritten(start, display, folder):
    program, window = start()
    # Every name the next minute can give is taken, and so is its "(2)": the shot must become
    # "(3)" and leave the others as they were.
    now = time.time()
    taken = {}
    for name in shot_names("ru_RU.UTF-8", now - 2, now + 60):
        for number in (1, 2):
            path = folder / numbered(name, number)
            path.write_bytes(f"kept {path.name}".encode())
            taken[path] = path.read_bytes()

    path, pressed, seen = press_for_shot(window, folder)
    shot_base(path.name, "ru_RU.UTF-8", pressed, seen, number=3)
    assert bmp_header(path)["size field"] == bmp_size(display.width, display.height, 32)
    assert_still(folder, set(taken) | {path})
    for old, content in taken.items():
        assert old.read_bytes() == content, old.name


@x11_only
def test_a_16_bit_screen_gives_a_16_bit_shot(launch, exe, display, folder):
    with Display(display.width, display.height, 16) as deep16:
        with launch(exe, on=deep16) as program:
            window = program.wait_for_window()
            g = window.geometry()
            size = bmp_size(deep16.width, deep16.height, 16)
            path = press_for_named_shot(window, folder, g, size=size)
            assert bmp_header(path) == expected_header(deep16, 16)
            assert path.stat().st_size == size
            assert_still(folder, {path})
