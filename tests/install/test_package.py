"""The Debian package as a packager makes it: scripts/package builds the program alone, and two
builds of the same sources, in two folders of different names whose files carry different
times, give the same .deb byte for byte. That package depends on what the icons and the windows
need, and on the system it unpacks to, appstreamcli finds the program."""

from __future__ import annotations

import os
import subprocess
from pathlib import Path

from installed import METAINFO, appstream_search, validate_tree
from tree import copy_sources

DAY = 24 * 3600


def package(sources: Path) -> bytes:
    subprocess.run([str(sources / "scripts/package")], cwd=sources, check=True,
                   stdout=subprocess.DEVNULL, timeout=900)
    debs = list((sources / "build/package").glob("snimar_*.deb"))
    assert len(debs) == 1, debs
    return debs[0].read_bytes()


def test_two_builds_in_two_folders_give_the_same_package(tmp_path):
    first = copy_sources(tmp_path / "snimar")
    deb = package(first)
    # Only the program and what it installs were built: no test program, no test build.
    built = first / "build/package"
    assert (built / "bin/Снимарь").is_file()
    assert not (built / "tests").exists()

    second = copy_sources(tmp_path / "elsewhere" / "another-name")
    for path in second.rglob("*"):  # as if checked out a day earlier
        stat = path.stat()
        os.utime(path, (stat.st_atime - DAY, stat.st_mtime - DAY), follow_symlinks=False)
    assert package(second) == deb

    (tmp_path / "snimar.deb").write_bytes(deb)
    fields = subprocess.run(["dpkg-deb", "--field", str(tmp_path / "snimar.deb"), "Depends"],
                            check=True, capture_output=True, text=True).stdout
    depends = {part.split()[0] for part in fields.replace("|", ",").split(",")}
    assert {"fonts-wine", "hicolor-icon-theme", "libwayland-client0",
            "libfreetype6"} <= depends, fields

    root = tmp_path / "root"
    subprocess.run(["dpkg-deb", "-x", str(tmp_path / "snimar.deb"), str(root)], check=True)
    assert (root / METAINFO).is_file()
    validate_tree(root)
    assert "org.example.snimar [desktop-application]" in appstream_search(
        root, "snimar", tmp_path / "cache")
