"""What the Linux command answers with no display at all: --help (in Russian under a Russian
locale, in English otherwise) and --version on standard output, exit 0, no window; any other
argument is ignored, so the program goes on to start as it would with none."""

from __future__ import annotations

import os
import subprocess
from pathlib import Path

import pytest

EXE = Path(os.environ.get("SNIMAR_EXE", Path(__file__).resolve().parents[2] /
                          "build/linux/bin/Снимарь"))
VERSION = "Снимарь 1.1\n"
RUSSIAN = "Использование: snimar [--help | --version]\n"
ENGLISH = "Usage: snimar [--help | --version]\n"


def run(args, locale=None, stdout=subprocess.PIPE) -> subprocess.CompletedProcess:
    # No DISPLAY, no WAYLAND_DISPLAY, no session bus: nothing a window could be made on.
    env = {"PATH": "/usr/bin:/bin", **(locale or {})}
    return subprocess.run([str(EXE), *args], env=env, stdout=stdout, stderr=subprocess.PIPE,
                          timeout=30)


@pytest.mark.parametrize("locale, first_line", [
    ({}, ENGLISH),
    ({"LANG": "C.UTF-8"}, ENGLISH),
    ({"LANG": "en_GB.UTF-8"}, ENGLISH),
    ({"LANG": "ru_RU.UTF-8"}, RUSSIAN),
    ({"LANG": "ru_UA.UTF-8"}, RUSSIAN),
    ({"LANG": "ru"}, RUSSIAN),
    ({"LC_MESSAGES": "ru_RU.UTF-8", "LANG": "C"}, RUSSIAN),
    ({"LC_ALL": "ru_RU.UTF-8", "LC_MESSAGES": "C"}, RUSSIAN),
    ({"LC_ALL": "C", "LANG": "ru_RU.UTF-8"}, ENGLISH),
    ({"LC_ALL": "", "LANG": "ru_RU.UTF-8"}, RUSSIAN),  # empty is unset, as for the C library
    ({"LANG": "rue_UA.UTF-8"}, ENGLISH),  # Rusyn is not Russian
])
def test_help_in_the_locale_s_language(locale, first_line):
    result = run(["--help"], locale)
    assert (result.returncode, result.stderr) == (0, b"")
    text = result.stdout.decode()
    assert text.startswith(first_line)
    assert "--version" in text and "F12" in text and "BMP" in text
    assert text.endswith("\n") and "\n\n\n" not in text


@pytest.mark.parametrize("args", [["--version"], ["--bogus", "--version"], ["--version", "x"]])
def test_version(args):
    result = run(args, {"LANG": "ru_RU.UTF-8"})
    assert (result.returncode, result.stdout, result.stderr) == (0, VERSION.encode(), b"")


def test_the_first_of_help_and_version_answers():
    assert run(["--version", "--help"]).stdout == VERSION.encode()
    assert run(["--help", "--version"]).stdout.decode().startswith(ENGLISH)


def test_an_answer_that_cannot_be_written_fails():
    with open("/dev/full", "wb") as full:
        for args in (["--help"], ["--version"]):
            assert run(args, stdout=full).returncode == 1


@pytest.mark.parametrize("args", [["--bogus"], ["-h"], ["-v"], ["help"], ["--help=x"],
                                  ["28.10.2012.14.05.09.jpeg", "-"]])
def test_any_other_argument_is_ignored(args):
    """Without a display the program fails to start, exactly as it does with no argument: it
    went on to start and read none of them."""
    alone = run([])
    result = run(args)
    assert alone.returncode != 0 and alone.stderr
    assert (result.returncode, result.stdout, result.stderr) == (alone.returncode, b"",
                                                                 alone.stderr)
