#!/usr/bin/env python3
"""Renders previews of the world art as PNG files, to look at while drawing.

    python3 tools/art/preview.py [OUT_DIR]     (default: /tmp/art_preview)

For each world: a small level scene over the world's background at half the game's resolution (as on
a phone), then every tile of the world enlarged on a checkerboard. Also the five backgrounds with two
copies side by side (so a bad seam shows) and the coin's frames.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import sprlib  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
ASSETS = os.path.normpath(os.path.join(HERE, "..", "..", "assets", "sprites"))

# a level in tiles: G ground top, L/R its pit-edge ends, F fill, l/r fill under the ends, B wall,
# O one-way plank, C coin; the bottom rows are ground.
SCENE = [
    "....................",
    "....................",
    "..........C.C.......",
    "....................",
    ".........OOOO.......",
    "...C.C..............",
    "..OOOO..........B...",
    "...............BB...",
    "..............BBB...",
    "GGGGGGR...LGGGGGGGGG",
    "FFFFFFr...lFFFFFFFFF",
    "FFFFFFr...lFFFFFFFFF",
]


def scene(canvas, palettes, sprites, w, x0, y0, zoom, cam_x=0):
    bg = sprites["bg_world%d" % w]
    bgp = sprlib.frame_pixels(bg, palettes, 0, bg.scale * zoom // 4)  # tiles are at scale 4 too
    bw = len(bgp[0])
    off = -int(round(cam_x * 0.95))
    while off < 20 * 16 * zoom:
        canvas.blit(bgp, x0 + off, y0)
        off += bw
    names = {"G": "ground_top_w%d", "L": "ground_top_left_w%d", "R": "ground_top_right_w%d",
             "F": "ground_fill_w%d", "l": "ground_fill_left_w%d", "r": "ground_fill_right_w%d",
             "B": "wall_w%d", "O": "oneway_w%d"}
    cell = 16 * zoom
    for ty, row in enumerate(SCENE):
        for tx, ch in enumerate(row):
            if ch == ".":
                continue
            if ch == "C":
                spr = sprites["coinhd"]
                px = sprlib.frame_pixels(spr, palettes, tx % len(spr.frames), zoom)  # show several frames
            else:
                name = names[ch] % w
                if name not in sprites:
                    continue
                px = sprlib.frame_pixels(sprites[name], palettes, 0, zoom)
            canvas.blit(px, x0 + tx * cell, y0 + ty * cell)


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "/tmp/art_preview"
    os.makedirs(out, exist_ok=True)
    errors = []
    palettes, sprites = sprlib.load_dir(ASSETS, errors)
    for e in errors:
        print(e)
    for w in range(1, 6):
        zoom = 2  # half the game's 4
        tile_names = [n for n in sprites if n.endswith("_w%d" % w)]
        big = 8
        sheet_h = 16 * big + 40
        canvas = sprlib.Canvas(20 * 16 * zoom, 12 * 16 * zoom + sheet_h * 2, (40, 40, 40, 255))
        scene(canvas, palettes, sprites, w, 0, 0, zoom)
        y = 12 * 16 * zoom + 20
        x = 10
        for n in sorted(tile_names):
            if x + 16 * big > canvas.w:
                x = 10
                y += sheet_h
            canvas.checker(x, y, 16 * big, 16 * big)
            canvas.blit(sprlib.frame_pixels(sprites[n], palettes, 0, big), x, y)
            x += 16 * big + 12
        canvas.save_png(os.path.join(out, "world%d.png" % w))
    # one scene at the game's own size, to judge the detail
    for w in range(1, 6):
        full = sprlib.Canvas(1280, 768, (40, 40, 40, 255))
        scene(full, palettes, sprites, w, 0, 0, 4)
        full.save_png(os.path.join(out, "world%d_full.png" % w))
    # backgrounds, two copies each, at a quarter of the game's size
    bgc = sprlib.Canvas(640 * 2 // 2, 180 * 5 + 40, (0, 0, 0, 255))
    for w in range(1, 6):
        spr = sprites["bg_world%d" % w]
        px = sprlib.frame_pixels(spr, palettes, 0, 1)
        bgc.blit(px, 0, (w - 1) * 188)
        bgc.blit(px, 320, (w - 1) * 188)
    bgc.save_png(os.path.join(out, "backgrounds.png"))
    coin = sprites["coinhd"]
    cc = sprlib.Canvas(6 * 16 * 10 + 70, 16 * 10 + 20, (40, 40, 40, 255))
    for i in range(len(coin.frames)):
        cc.checker(10 + i * 170, 10, 160, 160)
        cc.blit(sprlib.frame_pixels(coin, palettes, i, 10), 10 + i * 170, 10)
    cc.save_png(os.path.join(out, "coin.png"))
    print("previews in", out)


if __name__ == "__main__":
    main()
