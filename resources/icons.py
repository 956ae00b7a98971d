#!/usr/bin/python3
"""Writes each size of app.ico and window.ico as its own PNG in icons/ (app-32.png, window-16.png…).

The Linux build embeds these PNGs instead of the .ico files, and installs the app-*.png ones as the
menu icon. The build does not run this: the PNGs are committed. draw.sh runs it after redrawing
the icons; run it by hand (/usr/bin/python3 resources/icons.py) after changing an .ico otherwise.
"""
from pathlib import Path

from PIL import Image

here = Path(__file__).resolve().parent
out = here / "icons"
out.mkdir(exist_ok=True)
for stale in out.glob("*.png"):
    stale.unlink()

for ico, prefix in (("app.ico", "app"), ("window.ico", "window")):
    with Image.open(here / ico) as icon:
        for size in sorted(icon.ico.sizes()):
            # RGBA whatever the frame held, so the alpha survives and every PNG reads alike.
            frame = icon.ico.getimage(size).convert("RGBA")
            name = out / f"{prefix}-{size[0]}.png"
            frame.save(name, optimize=True)
            print(f"{name.relative_to(here)}: {frame.size[0]}x{frame.size[1]}")
