"""Figures for the real program while it waits for a key: resident memory before and after a
capture, and how often it wakes up. Run inside tests/e2e/session.py (scripts/bench does)."""

from __future__ import annotations

import sys
import tempfile
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "e2e"))

import harness  # noqa: E402  (the folder is put on the path just above)

EXE = Path(__file__).resolve().parents[2] / "build/windows/bin/Снимарь.exe"


def status(pid: int) -> dict[str, int]:
    """VmRSS in KiB and the context switches of every thread of the process."""
    rss = 0
    for line in Path(f"/proc/{pid}/status").read_text().splitlines():
        if line.startswith("VmRSS:"):
            rss = int(line.split()[1])
    switches = 0
    for task in Path(f"/proc/{pid}/task").iterdir():
        for line in (task / "status").read_text().splitlines():
            if line.startswith(("voluntary_ctxt_switches", "nonvoluntary_ctxt_switches")):
                switches += int(line.split()[1])
    return {"rss": rss, "switches": switches}


def main() -> int:
    with harness.Session() as session, harness.WinePrefix(session=session) as prefix, \
            tempfile.TemporaryDirectory() as folder, \
            harness.App(EXE, session, prefix, cwd=folder) as app:
        window = app.wait_for_window("Снимарь")
        window.activate()
        pid = max(app.pids(), key=lambda p: status(p)["rss"])  # the program, not its loader
        time.sleep(2)  # let start-up settle before counting
        before = status(pid)
        time.sleep(10)
        idle = status(pid)
        window.key("F12")
        files = harness.wait_for_new_files(folder, set(), 1)
        harness.wait_for_file(files[0])
        window.wait_viewable()
        time.sleep(1)
        after = status(pid)
        frame = session.width * session.height * 4 / 1024
        print(f"program idle: {before['rss'] / 1024:.1f} MiB resident; "
              f"{idle['switches'] - before['switches']} wake-ups in 10 s of waiting for a key")
        print(f"after a capture: {after['rss'] / 1024:.1f} MiB resident "
              f"(+{(after['rss'] - before['rss']) / 1024:.1f}; one frame is {frame / 1024:.1f})")
    return 0


if __name__ == "__main__":
    sys.exit(main())
