"""The project's sources as a fresh clone has them, copied into another folder: what a user or a
packager starts from. The files git knows (committed or not), none of the build folders."""

from __future__ import annotations

import os
import shutil
import subprocess
from pathlib import Path

TOP = Path(__file__).resolve().parents[2]


def source_files() -> list[str]:
    if not (TOP / ".git").exists():  # an unpacked source archive: all but the builds
        return [str(p.relative_to(TOP)) for p in TOP.rglob("*")
                if p.is_file() and p.relative_to(TOP).parts[0] != "build"]
    listed = subprocess.run(["git", "-c", "core.quotePath=false", "ls-files", "-z", "--cached",
                             "--others", "--exclude-standard"], cwd=TOP, check=True,
                            capture_output=True).stdout
    return [name for name in listed.decode().split("\0") if name and (TOP / name).is_file()]


def copy_sources(destination: Path) -> Path:
    """Copies the sources into ``destination`` (created), each file with the time of its copy,
    as a clone gives it, and its permission bits."""
    for name in source_files():
        target = destination / name
        target.parent.mkdir(parents=True, exist_ok=True)
        shutil.copy(TOP / name, target)
    return destination


def run_as_user() -> list[str]:
    """The prefix that runs a command as an ordinary user: root becomes nobody, with no groups
    and no capabilities; anyone else already is one."""
    if os.geteuid() != 0:
        return []
    return ["setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"]


def hand_over(path: Path) -> None:
    """Makes ``path`` and everything under it the user's of ``run_as_user``."""
    if os.geteuid() != 0:
        return
    subprocess.run(["chown", "-R", "nobody:nogroup", str(path)], check=True)
