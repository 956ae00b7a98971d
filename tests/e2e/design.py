"""The program's windows as designed, at 96 dpi: client sizes and control places in client
coordinates, (x, y, width, height).

They come from the windows' own layouts (windows/*/Layout.h), which the build writes as JSON for
the tests (tests/e2e/tools/LayoutsJson.cpp); ctest names the file in SNIMAR_LAYOUTS. Run by hand
without it, the file is the one of the build whose program SNIMAR_EXE names.
"""

from __future__ import annotations

import json
import os
from pathlib import Path

import pytest


def _layouts_file() -> Path:
    if os.environ.get("SNIMAR_LAYOUTS"):
        return Path(os.environ["SNIMAR_LAYOUTS"])
    if os.environ.get("SNIMAR_EXE"):
        return Path(os.environ["SNIMAR_EXE"]).parent.parent / "e2e-layouts.json"  # from <build>/bin
    pytest.skip("SNIMAR_LAYOUTS is not set: run through ctest", allow_module_level=True)


_LAYOUTS = json.loads(_layouts_file().read_text(encoding="utf-8"))
_MAIN = _LAYOUTS["form2"]
_ABOUT = _LAYOUTS["form6"]


def _client(form: dict) -> tuple[int, int]:
    return form["Form"]["clientWidth"], form["Form"]["clientHeight"]


def _box(form: dict, control: str) -> tuple[int, int, int, int]:
    x, y, width, height = form[control]["bounds"]
    return x, y, width, height


MAIN_CLIENT = _client(_MAIN)
ABOUT_CLIENT = _client(_ABOUT)
IMAGE4 = _box(_MAIN, "Image4")  # arrows: to the tray
IMAGE1 = _box(_MAIN, "Image1")  # "i": the About window
IMAGE5 = _box(_MAIN, "Image5")  # arrows again, no action
# The main window's labels, top to bottom: where the last stroke of each text ends before the
# label's designed width, in Tahoma 8 pt (the last letter's side bearing, and in the third row a
# trailing space). A label is as wide as its text.
_MAIN_LABEL_BLANKS = {"Label4": 2, "Label5": 2, "Label6": 6, "Label7": 3}
_MAIN_LABELS = {name: _box(_MAIN, name) for name in _MAIN_LABEL_BLANKS}
MAIN_TEXT_ROWS = tuple(y for _, y, _, _ in _MAIN_LABELS.values())  # each 16 high
(TEXT_LEFT,) = {x for x, _, _, _ in _MAIN_LABELS.values()}  # all four start there
# top row -> (width, blank)
MAIN_LABEL_WIDTHS = {y: (width, _MAIN_LABEL_BLANKS[name])
                     for name, (_, y, width, _) in _MAIN_LABELS.items()}
# The font height every place is designed for; another one scales the whole layout.
DESIGN_TEXT_HEIGHT = _LAYOUTS["designTextHeight"]
# Places of the main window with nothing drawn on them, and a spot to click that does nothing.
EMPTY_SPOTS = [(0, 0), (344, 0), (0, 159), (344, 159), (170, 4), (240, 30), (300, 140),
               (100, 145)]
MAIN_QUIET_SPOT = (4, 150)
ABOUT_QUIET_SPOT = (10, 10)

# The About window's texts: (left, top, width, height) of each label.
ABOUT_LABELS = {_ABOUT[name]["caption"]: _box(_ABOUT, name)
                for name in ("Label1", "Label2", "Label3")}
# The address row and the two black pictures that cover its ends.
_ADDRESS = _box(_ABOUT, "Label4")
ADDRESS_ROWS = (_ADDRESS[1], _ADDRESS[1] + _ADDRESS[3])
ADDRESS_LEFT_COVER = _box(_ABOUT, "Image2")
ADDRESS_RIGHT_COVER = _box(_ABOUT, "Image3")
HOME_PAGE = _ABOUT["HomePage"]


def centre(box: tuple[int, int, int, int]) -> tuple[int, int]:
    x, y, width, height = box
    return x + width // 2, y + height // 2


def mul_div(number: int, numerator: int, denominator: int) -> int:
    """Windows' MulDiv for the non-negative values of a layout: rounds half away from zero."""
    return (number * numerator * 2 + denominator) // (denominator * 2)


def scale(box: tuple[int, ...], text_height: int) -> tuple[int, ...]:
    return tuple(mul_div(value, text_height, DESIGN_TEXT_HEIGHT) for value in box)


def text_height(client_height: int, designed_height: int) -> int:
    """The form font's text height a window was scaled for, read from its client height (which
    only scaling changes: each text height gives another)."""
    fits = [h for h in range(8, 80) if mul_div(designed_height, h, DESIGN_TEXT_HEIGHT) ==
            client_height]
    assert len(fits) == 1, f"no text height explains a client height of {client_height}"
    return fits[0]


# What the designs leave right of their widest text, in design pixels.
TEXT_MARGIN = 6
