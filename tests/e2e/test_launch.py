"""The launcher's show command: a shortcut set to run maximised or minimised starts it so. Windows
only: the show command is how Windows starts a program; X has no such thing."""

from __future__ import annotations

import pytest

from builds import windows_only
from design import MAIN_CLIENT

pytestmark = windows_only

SW_SHOWMAXIMIZED = 3
SW_SHOWMINNOACTIVE = 7  # what a shortcut set to run minimised asks for


@pytest.fixture
def start_with(launch, exe, tool):
    def start(show_command: int):
        # The launcher waits for the program, so the program stays this test's to stop.
        program = launch(tool("SNIMAR_LAUNCH"), args=(str(show_command), str(exe)))
        return program.wait_for_window(viewable=False)

    return start


def test_maximised_when_asked(start_with, display):
    window = start_with(SW_SHOWMAXIMIZED)
    g = window.wait_geometry(lambda g: g.viewable and g.width > MAIN_CLIENT[0])
    assert g.width > display.width * 9 // 10
    assert g.height > display.height * 8 // 10


def test_minimised_when_asked(start_with):
    window = start_with(SW_SHOWMINNOACTIVE)
    window.wait_hidden()  # minimised: the window manager keeps it unmapped
    assert window.exists()
