"""The program's place in the software centres: its AppStream metainfo passes the validator with
no remark at all, cmake --install puts it where the system reads it, and appstreamcli there finds
the program by its English and its Russian name; the menu entry says both."""

from __future__ import annotations

import configparser
import os
import subprocess
from pathlib import Path

from installed import METAINFO, appstream_search, appstreamcli_env, validate_tree

TOP = Path(__file__).resolve().parents[2]
BUILD = Path(os.environ.get("SNIMAR_EXE", TOP / "build/linux/bin/Снимарь")).parents[1]
SOURCE = TOP / "resources/org.example.snimar.metainfo.xml"


def test_the_validator_has_nothing_to_say():
    result = subprocess.run(["appstreamcli", "validate", "--no-net", "--pedantic", str(SOURCE)],
                            capture_output=True, text=True, timeout=120, env=appstreamcli_env())
    assert result.returncode == 0, result.stdout + result.stderr
    assert result.stdout.strip() == "✔ Validation was successful.", result.stdout


def test_the_menu_entry_is_english_with_russian_beside_it():
    entry = configparser.ConfigParser(interpolation=None)
    entry.optionxform = str
    entry.read(TOP / "resources/snimar.desktop", encoding="utf-8")
    keys = entry["Desktop Entry"]
    assert (keys["Name"], keys["Name[ru]"]) == ("Snimar", "Снимарь")
    for key in ("GenericName", "Comment", "Keywords"):
        assert keys[key].isascii() and keys[key], key
        assert any("а" <= c <= "я" for c in keys[f"{key}[ru]"]), key
    assert keys["Exec"] == "Снимарь" and keys["Icon"] == "snimar"


def test_installed_by_cmake_it_is_found(tmp_path):
    root = tmp_path / "root"
    subprocess.run(["cmake", "--install", str(BUILD), "--prefix", "/usr"], check=True,
                   env={**os.environ, "DESTDIR": str(root)}, stdout=subprocess.DEVNULL,
                   timeout=300)
    assert (root / METAINFO).read_bytes() == SOURCE.read_bytes()
    validate_tree(root)
    for language, term, name in (("en", "snimar", "Snimar"), ("en", "screenshot", "Snimar"),
                                 ("ru", "Снимарь", "Снимарь"), ("ru", "скриншот", "Снимарь")):
        found = appstream_search(root, term, tmp_path / "cache", language)
        assert "org.example.snimar [desktop-application]" in found, term
        assert f": {name}\n" in found, found
