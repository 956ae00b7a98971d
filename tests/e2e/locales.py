"""Locales generated for the tests: the machine may have none but C.UTF-8, and both builds take
their date format (the shot's name) and Wine its file-name encoding from the C library's."""

from __future__ import annotations

import subprocess
import tempfile
from pathlib import Path


def ensure_locale(folder: Path, name: str) -> None:
    """Builds ``name`` ("ru_RU.UTF-8") into ``folder`` (a LOCPATH) unless it is there. Built
    aside and renamed into place, so a concurrent run never sees half of one."""
    folder = Path(folder)
    target = folder / name
    if (target / "LC_CTYPE").exists():
        return
    folder.mkdir(parents=True, exist_ok=True)
    source, _, charset = name.partition(".")
    with tempfile.TemporaryDirectory(dir=folder) as scratch:
        built = Path(scratch) / name
        # Exit code 1 means warnings only: the files are written all the same.
        subprocess.run(["localedef", "-i", source, "-f", charset or "UTF-8", str(built)],
                       capture_output=True, timeout=300)
        if not (built / "LC_CTYPE").exists():
            raise RuntimeError(f"localedef could not build {name}")
        try:
            built.rename(target)
        except OSError:
            if not (target / "LC_CTYPE").exists():
                raise
