#!/usr/bin/env python3
"""Draws the demo window's atlas: one 256 x 256 PNG of the window's sprites and the atlas
template that names them (demo/bundles/ui_demo_atlas), plus the copy of the picture and the
sprite asset of the button's pressed face that the window's own bundle carries
(demo/bundles/ui_demo_window). Python's standard library only; run it again after a change:

    python3 scripts/draw_demo_atlas.py
"""
import json
import math
import os
import struct
import zlib

SIZE = 256
ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "demo", "bundles")

# name: (left, top, width, height, border [l, b, r, t]) in pixels, top-left origin.
SPRITES = {
    "frame": (0, 0, 64, 64, [16, 16, 16, 16]),
    "title_bar": (64, 0, 64, 32, [12, 8, 12, 8]),
    "btn_normal": (128, 0, 96, 40, [12, 12, 12, 12]),
    "btn_pressed": (128, 40, 96, 40, [12, 12, 12, 12]),
    "icon_sword": (0, 80, 48, 48, None),
    "icon_shield": (48, 80, 48, 48, None),
    "icon_potion": (96, 80, 48, 48, None),
    "icon_coin": (144, 80, 48, 48, None),
    "icon_gem": (192, 80, 48, 48, None),
    "toggle_box": (0, 128, 32, 32, None),
    "toggle_check": (32, 128, 32, 32, None),
    "slider_track": (64, 128, 64, 12, [6, 0, 6, 0]),
    "slider_fill": (64, 144, 64, 12, [6, 0, 6, 0]),
    "slider_handle": (128, 128, 28, 28, None),
    "input_bg": (160, 128, 64, 32, [10, 10, 10, 10]),
    "cell": (0, 160, 64, 64, [12, 12, 12, 12]),
}

class Canvas:
    def __init__(self, size):
        self.size = size
        self.px = [[(0, 0, 0, 0)] * size for _ in range(size)]

    def put(self, x, y, c):
        if 0 <= x < self.size and 0 <= y < self.size:
            self.px[y][x] = c

    def box(self, left, top, w, h, inside):
        """Calls inside(u, v) with u, v in 0..1 for each pixel; a colour or None."""
        for y in range(top, top + h):
            for x in range(left, left + w):
                c = inside((x - left + 0.5) / w, (y - top + 0.5) / h, x - left, y - top)
                if c:
                    self.put(x, y, c)

    def png(self):
        raw = b"".join(b"\0" + bytes(v for p in row for v in p) for row in self.px)

        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

        head = struct.pack(">IIBBBBB", self.size, self.size, 8, 6, 0, 0, 0)
        return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", head) +
                chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def segment(u, v, x0, y0, x1, y1):
    """Distance from (u, v) to the segment (x0, y0)-(x1, y1)."""
    dx, dy = x1 - x0, y1 - y0
    t = max(0.0, min(1.0, ((u - x0) * dx + (v - y0) * dy) / (dx * dx + dy * dy)))
    return math.hypot(u - x0 - t * dx, v - y0 - t * dy)


def panel(fill, edge, w, h, radius, edge_width=3):
    def inside(u, v, x, y):
        dx = max(radius - x - 0.5, 0, x + 0.5 - (w - radius))
        dy = max(radius - y - 0.5, 0, y + 0.5 - (h - radius))
        d = math.hypot(dx, dy)
        if d > radius:
            return None
        edge_d = min(x, y, w - 1 - x, h - 1 - y) if d == 0 else radius - d
        return edge if edge_d < edge_width else fill
    return inside


def disc(fill, edge, r_in=0.42, r_out=0.48):
    def inside(u, v, x, y):
        d = math.hypot(u - 0.5, v - 0.5)
        if d > r_out:
            return None
        return edge if d > r_in else fill
    return inside


def draw(c):
    for name, (left, top, w, h, _) in SPRITES.items():
        f = None
        if name == "frame":
            f = panel((34, 40, 64, 240), (214, 170, 76, 255), w, h, 14, 4)
        elif name == "title_bar":
            f = panel((120, 60, 40, 255), (240, 200, 110, 255), w, h, 8, 2)
        elif name == "btn_normal":
            f = panel((46, 110, 200, 255), (170, 210, 255, 255), w, h, 10)
        elif name == "btn_pressed":
            f = panel((24, 60, 120, 255), (90, 130, 190, 255), w, h, 10)
        elif name == "icon_sword":
            def f(u, v, x, y):
                along, across = (u + (1 - v)) / 2, (u - (1 - v))
                if abs(across) < 0.07 and 0.3 < along < 0.95:
                    return (220, 225, 235, 255)
                if abs(along - 0.3) < 0.04 and abs(across) < 0.3:
                    return (200, 150, 60, 255)
                if abs(across) < 0.06 and 0.12 < along < 0.3:
                    return (120, 70, 30, 255)
                return None
        elif name == "icon_shield":
            def f(u, v, x, y):
                half = 0.42 * (1 - max(0, v - 0.45) / 0.55) ** 0.6 if v > 0.45 else 0.42
                if v < 0.1 or v > 0.95 or abs(u - 0.5) > half:
                    return None
                edge = abs(u - 0.5) > half - 0.07 or v < 0.16
                return (230, 230, 240, 255) if edge else (180, 40, 40, 255)
        elif name == "icon_potion":
            def f(u, v, x, y):
                if 0.4 < u < 0.6 and 0.12 < v < 0.4:
                    return (200, 200, 220, 255)
                d = math.hypot(u - 0.5, v - 0.64)
                if d < 0.3:
                    return (140, 60, 220, 255) if v > 0.56 else (210, 200, 240, 200)
                return None
        elif name == "icon_coin":
            f = disc((240, 196, 40, 255), (170, 120, 20, 255))
        elif name == "icon_gem":
            def f(u, v, x, y):
                if abs(u - 0.5) + abs(v - 0.5) > 0.45:
                    return None
                return (60, 220, 160, 255) if u + v < 1 else (30, 150, 110, 255)
        elif name == "toggle_box":
            f = panel((240, 240, 240, 255), (60, 60, 70, 255), w, h, 5)
        elif name == "toggle_check":
            def f(u, v, x, y):
                near = min(segment(u, v, 0.2, 0.5, 0.42, 0.75), segment(u, v, 0.42, 0.75, 0.82, 0.22))
                return (30, 170, 60, 255) if near < 0.08 else None
        elif name == "slider_track":
            f = panel((60, 60, 70, 255), (30, 30, 35, 255), w, h, 6, 1)
        elif name == "slider_fill":
            f = panel((90, 200, 90, 255), (40, 120, 40, 255), w, h, 6, 1)
        elif name == "slider_handle":
            f = disc((250, 250, 250, 255), (120, 120, 130, 255), 0.38, 0.48)
        elif name == "input_bg":
            f = panel((250, 250, 245, 255), (110, 110, 120, 255), w, h, 8, 2)
        elif name == "cell":
            f = panel((70, 80, 120, 255), (150, 160, 210, 255), w, h, 10, 3)
        c.box(left, top, w, h, f)


def sprite_data(name):
    left, top, w, h, border = SPRITES[name]
    d = {"sp_name": name, "rect": [left, SIZE - top - h, w, h]}
    if border:
        d["border"] = border
    return d


def main():
    c = Canvas(SIZE)
    draw(c)
    png = c.png()
    atlas_dir = os.path.join(ROOT, "ui_demo_atlas")
    window_dir = os.path.join(ROOT, "ui_demo_window")
    with open(os.path.join(atlas_dir, "demo_atlas.png"), "wb") as f:
        f.write(png)
    with open(os.path.join(window_dir, "demo_faces.png"), "wb") as f:
        f.write(png)
    atlas = {"name": "demo_atlas", "components": [{"type": "UGUIAtlas", "data": {
        "m_AtlasName": "demo_atlas", "texture": "demo_atlas_tex",
        "atlasSheet": {"name": "demo_atlas",
                       "uiSpriteData": [sprite_data(n) for n in SPRITES]}}}]}
    with open(os.path.join(atlas_dir, "demo_atlas.json"), "w") as f:
        json.dump(atlas, f, indent=1)
        f.write("\n")
    pressed = sprite_data("btn_pressed")
    face = {"texture": "demo_faces", "rect": pressed["rect"], "border": pressed["border"]}
    with open(os.path.join(window_dir, "btn_pressed.json"), "w") as f:
        json.dump(face, f)
        f.write("\n")


if __name__ == "__main__":
    main()
