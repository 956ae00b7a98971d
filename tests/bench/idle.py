"""Figures for the real program while it waits for a key: resident memory before and after a
capture, and how often it wakes up. Run inside tests/e2e/session.py (scripts/bench does)."""

from __future__ import annotations

import os
import sys
import tempfile
import time
from pathlib import Path

import psutil

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "e2e"))

from program import WineProgram, wait_for_file, wait_for_new_files  # noqa: E402
from wineprefix import WinePrefix  # noqa: E402  (the folder is put on the path just above)
from xdisplay import Display  # noqa: E402

EXE = Path(__file__).resolve().parents[2] / "build/windows/bin/Снимарь.exe"


def status(process: psutil.Process) -> tuple[int, int]:
    """Resident memory in bytes, and the context switches of all its threads."""
    switches = 0
    for thread in process.threads():
        ctx = psutil.Process(thread.id).num_ctx_switches()
        switches += ctx.voluntary + ctx.involuntary
    return process.memory_info().rss, switches


def main() -> int:
    display = Display(attach=os.environ["SNIMAR_DISPLAY"])
    prefix = WinePrefix(Path(os.environ["SNIMAR_WINEPREFIX"]), os.environ["SNIMAR_LOCPATH"])
    with tempfile.TemporaryDirectory() as folder, tempfile.TemporaryDirectory() as logs:
        program = WineProgram(EXE, display, prefix, Path(folder), Path(logs))
        try:
            window = program.wait_for_window()
            window.activate()
            # The program, not its loader.
            process = max((psutil.Process(pid) for pid in program.pids()),
                          key=lambda p: p.memory_info().rss)
            time.sleep(2)  # let start-up settle before counting
            rss, before = status(process)
            time.sleep(10)
            _, idle = status(process)
            window.key("F12")
            wait_for_file(wait_for_new_files(Path(folder), set())[0])
            window.wait_viewable()
            time.sleep(1)
            after, _ = status(process)
        finally:
            program.stop()
    frame = display.width * display.height * 4 / 2**20
    print(f"program idle: {rss / 2**20:.1f} MiB resident; "
          f"{idle - before} wake-ups in 10 s of waiting for a key")
    print(f"after a capture: {after / 2**20:.1f} MiB resident "
          f"(+{(after - rss) / 2**20:.1f}; one frame is {frame:.1f})")
    return 0


if __name__ == "__main__":
    sys.exit(main())
