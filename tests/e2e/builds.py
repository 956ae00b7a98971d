"""Which build of the program the tests drive: the Windows one under Wine or the native Linux one.

ctest of each build says so in SNIMAR_BUILD (and names the program in SNIMAR_EXE); run by hand
without it, the tests take the Windows build, as before the native one existed.
"""

from __future__ import annotations

import os

import pytest

WINDOWS, LINUX = "windows", "linux"
BUILD = os.environ.get("SNIMAR_BUILD", WINDOWS)
if BUILD not in (WINDOWS, LINUX):
    raise RuntimeError(f"SNIMAR_BUILD={BUILD!r}: expected {WINDOWS!r} or {LINUX!r}")

# For a module (pytestmark) or one test: what only one of the builds has.
windows_only = pytest.mark.skipif(BUILD != WINDOWS, reason="the Windows build under Wine only")
linux_only = pytest.mark.skipif(BUILD != LINUX, reason="the native Linux build only")
