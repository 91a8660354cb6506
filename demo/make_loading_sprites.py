#!/usr/bin/env python3
"""Writes the loading panel's sprites of the demo package (demo/package/platform/loading/*.png):
plain colour pictures at the sizes the panel lays out. Run from the repository root; the output is
committed, so the build does not need Python."""
import os
import struct
import zlib

SPRITES = {  # name: (width, height, RGBA)
    "loading_bg.png": (640, 1136, (18, 22, 34, 255)),
    "logo.png": (512, 221, (214, 170, 72, 255)),
    "process_bg.png": (482, 20, (40, 40, 40, 255)),
    "process_fg.png": (482, 20, (255, 237, 0, 255)),
    "load.png": (64, 64, (255, 255, 255, 200)),
}


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def png(width, height, rgba):
    row = b"\0" + bytes(rgba) * width
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(row * height, 9)) + chunk(b"IEND", b""))


out = os.path.join("demo", "package", "platform", "loading")
os.makedirs(out, exist_ok=True)
for name, (w, h, colour) in SPRITES.items():
    with open(os.path.join(out, name), "wb") as f:
        f.write(png(w, h, colour))
