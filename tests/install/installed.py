"""An installed tree (a DESTDIR, or a package unpacked) as the system would read it."""

from __future__ import annotations

import os
import subprocess
from pathlib import Path

METAINFO = "usr/share/metainfo/org.example.snimar.metainfo.xml"


def appstreamcli_env(language: str = "en") -> dict[str, str]:
    """Its messages in ``language``, whatever the locale the tests run in."""
    return {**os.environ, "LC_ALL": "C.UTF-8", "LANGUAGE": language}


def appstream_search(root: Path, term: str, cache: Path, language: str = "en") -> str:
    """What ``appstreamcli search`` prints, for a user of ``language``, on a system whose
    metainfo and applications folders are those of ``root``: run in a mount namespace of its
    own, where the tree's folders are mounted over the system's (a user's namespace too where
    not root)."""
    mounts = " && ".join(f"mount --bind {root / 'usr/share' / name} /usr/share/{name}"
                         for name in ("metainfo", "applications"))
    namespace = ["unshare", "--mount"] if os.geteuid() == 0 else \
        ["unshare", "--map-root-user", "--mount"]
    result = subprocess.run([*namespace, "sh", "-c", f'{mounts} && exec appstreamcli search '
                             f'"$0" --no-cache --cachepath "$1"', term, str(cache)],
                            capture_output=True, text=True, timeout=120,
                            env=appstreamcli_env(language))
    assert result.returncode == 0, result.stdout + result.stderr
    return result.stdout


def validate_tree(root: Path) -> None:
    result = subprocess.run(["appstreamcli", "validate-tree", "--no-net", str(root)],
                            capture_output=True, text=True, timeout=120, env=appstreamcli_env())
    assert result.returncode == 0 and "Validation was successful." in result.stdout, \
        result.stdout + result.stderr
