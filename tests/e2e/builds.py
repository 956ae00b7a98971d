"""Which build of the program the tests drive: the Windows one under Wine or the native Linux one;
and on which desktop.

ctest of each build says so in SNIMAR_BUILD (and names the program in SNIMAR_EXE); run by hand
without it, the tests take the Windows build, as before the native one existed. The native build's
modules run on an X display of their own (Xvfb and openbox), or with SNIMAR_DESKTOP=sway on sway
without Xwayland, the program a Wayland client there (sway_display.py, conftest.py).
"""

from __future__ import annotations

import os

import pytest

WINDOWS, LINUX = "windows", "linux"
BUILD = os.environ.get("SNIMAR_BUILD", WINDOWS)
if BUILD not in (WINDOWS, LINUX):
    raise RuntimeError(f"SNIMAR_BUILD={BUILD!r}: expected {WINDOWS!r} or {LINUX!r}")

X11, SWAY = "x11", "sway"
DESKTOP = os.environ.get("SNIMAR_DESKTOP", X11)
if DESKTOP not in (X11, SWAY) or (DESKTOP == SWAY and BUILD != LINUX):
    raise RuntimeError(f"SNIMAR_DESKTOP={DESKTOP!r} with SNIMAR_BUILD={BUILD!r}: expected "
                       f"{X11!r}, or {SWAY!r} with {LINUX!r}")

# For a module (pytestmark) or one test: what only one of the builds has.
windows_only = pytest.mark.skipif(BUILD != WINDOWS, reason="the Windows build under Wine only")
linux_only = pytest.mark.skipif(BUILD != LINUX, reason="the native Linux build only")
# What only an X display has (a server of another depth, X properties).
x11_only = pytest.mark.skipif(DESKTOP != X11, reason="on an X display only")


def not_on_sway(why: str):
    """For a module or a test that cannot apply to a Wayland program on sway, and why."""
    return pytest.mark.skipif(DESKTOP == SWAY, reason=f"not on sway: {why}")
