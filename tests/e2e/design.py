"""The program's windows as designed, at 96 dpi: client sizes and control places in client
coordinates, (x, y, width, height)."""

MAIN_CLIENT = (345, 160)
ABOUT_CLIENT = (339, 402)
IMAGE4 = (247, 9, 38, 33)    # arrows: to the tray
IMAGE1 = (291, 8, 41, 33)    # "i": the About window
IMAGE5 = (217, 114, 46, 41)  # arrows again, no action
MAIN_TEXT_ROWS = (48, 70, 92, 114)  # each 16 high, from x=8
TEXT_LEFT = 8
# The main window's labels: top row -> (width, blank). A label is as wide as its text in Tahoma
# 8 pt; its last stroke ends ``blank`` pixels before that (the last letter's side bearing, and
# in the third row a trailing space).
MAIN_LABEL_WIDTHS = {48: (233, 2), 70: (331, 2), 92: (319, 6), 114: (196, 3)}
# The font height every place is designed for; another one scales the whole layout.
DESIGN_TEXT_HEIGHT = 13
# Places of the main window with nothing drawn on them, and a spot to click that does nothing.
EMPTY_SPOTS = [(0, 0), (344, 0), (0, 159), (344, 159), (170, 4), (240, 30), (300, 140),
               (100, 145)]
MAIN_QUIET_SPOT = (4, 150)
ABOUT_QUIET_SPOT = (10, 10)

# The About window's texts: (left, top, width, height) of each label.
ABOUT_LABELS = {
    "Снимарь 1.1": (120, 16, 94, 16),
    "2012": (152, 38, 28, 16),
    "По заказу": (136, 263, 57, 16),
}
# The address row and the two black pictures that cover its ends.
ADDRESS_ROWS = (320, 350)
ADDRESS_LEFT_COVER = (0, 296, 113, 105)
ADDRESS_RIGHT_COVER = (232, 296, 105, 105)
HOME_PAGE = "https://www.example.org/"


def centre(box: tuple[int, int, int, int]) -> tuple[int, int]:
    x, y, width, height = box
    return x + width // 2, y + height // 2


def mul_div(number: int, numerator: int, denominator: int) -> int:
    """Windows' MulDiv for the non-negative values of a layout: rounds half away from zero."""
    return (number * numerator * 2 + denominator) // (denominator * 2)


def scale(box: tuple[int, ...], text_height: int) -> tuple[int, ...]:
    return tuple(mul_div(value, text_height, DESIGN_TEXT_HEIGHT) for value in box)
