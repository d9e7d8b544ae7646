#!/usr/bin/env python3
"""Builds assets/sprites/ui.spr: the on-screen buttons, the direction pad, the pause button and the
edges of the black wipes.

The round shapes are computed (a raised disc lit from the top left on a darker rim); the symbols on
them are drawn by hand below. Palette letters come from the `ui` palette in 00_palettes.spr.

Run it from anywhere: python3 tools/art/make_ui.py
"""
import math

from drawing import blank, stamp, with_shadow
import sprfile


def disc(size, light, base, shade, rim):
    """A round button seen from above: an outline, a dark rim showing below the face, and a face
    that is lighter towards its top left and darker towards its bottom right."""
    img = blank(size, size)
    c = size / 2.0
    r_out = size / 2.0
    fcx, fcy, fr = c, c - 0.9, r_out - 2.2
    for y in range(size):
        for x in range(size):
            px, py = x + 0.5, y + 0.5
            d = math.hypot(px - c, py - c)
            if d > r_out - 0.15:
                continue
            if d > r_out - 1.15:
                img[y][x] = "K"
                continue
            df = math.hypot(px - fcx, py - fcy)
            if df > fr:
                img[y][x] = rim
                continue
            # lit from the top left: a bright crescent along that edge, a shaded one opposite
            lx = math.hypot(px - (fcx - 1.6), py - (fcy - 1.6))
            sx = math.hypot(px - (fcx + 1.2), py - (fcy + 1.2))
            if sx > fr - 0.2:
                img[y][x] = light
            elif lx > fr - 0.3:
                img[y][x] = shade
            else:
                img[y][x] = base
    return img


UP_ARROW = [
    ".....W.....",
    "....WWW....",
    "...WWWWW...",
    "..WWWWWWW..",
    ".WWWWWWWWW.",
    "WWWWWWWWWWW",
    "...WWWWW...",
    "...WWWWW...",
    "...WWWWW...",
    "...WWWWW...",
]

FIREBALL = [
    ".......d....",
    "......dFd.d.",
    ".....dFFddFd",
    "....dFFFdFFd",
    "...dFFfFFFFd",
    "..dFFffFFFd.",
    ".dFFfffFFFd.",
    ".dFffWWfFFd.",
    ".dFfWWWWfFd.",
    ".dFfWWWWfFd.",
    "..dFfWWfFd..",
    "...dFFFFd...",
    "....dddd....",
]

PAUSE = [
    "VVV.VVV",
    "VVV.VVV",
    "VVV.VVV",
    "VVV.VVV",
    "VVV.VVV",
    "VVV.VVV",
    "VVV.VVV",
    "VVV.VVV",
]

PLAY = [
    "VV.....",
    "VVVV...",
    "VVVVVV.",
    "VVVVVVV",
    "VVVVVVV",
    "VVVVVV.",
    "VVVV...",
    "VV.....",
]


def dpad():
    size = 40
    img = blank(size, size)
    c = size / 2.0
    # the base the cross sits in
    for y in range(size):
        for x in range(size):
            d = math.hypot(x + 0.5 - c, y + 0.5 - c)
            if d <= 19.85:
                img[y][x] = "K" if d > 18.85 else ("g" if d > 17.6 else "G")
    # the cross, with a dark outline and a lighter top edge on every arm
    half, lo, hi = 6, 4, 36
    cross = set()
    for y in range(size):
        for x in range(size):
            in_h = lo <= x < hi and c - half <= y < c + half
            in_v = lo <= y < hi and c - half <= x < c + half
            if in_h or in_v:
                cross.add((x, y))
    for (x, y) in cross:
        for nx, ny in ((x + 1, y), (x - 1, y), (x, y + 1), (x, y - 1), (x + 1, y + 1), (x - 1, y - 1), (x + 1, y - 1), (x - 1, y + 1)):
            if (nx, ny) not in cross:
                img[ny][nx] = "K"
    for (x, y) in cross:
        below = (x, y + 1) not in cross
        above = (x, y - 1) not in cross
        img[y][x] = "N" if below else ("D" if above else "n")
        if (x, y + 2) not in cross and not below:
            img[y][x] = "N" if (x, y + 1) not in cross else img[y][x]
    # a hollow in the middle, shaded the other way round from the raised arms
    for y in range(size):
        for x in range(size):
            d = math.hypot(x + 0.5 - c, y + 0.5 - c)
            if d <= 3.3:
                img[y][x] = "N" if y < c - 1 else ("n" if y < c + 1 else "D")
    # white arrows at the end of each arm, pointing outwards
    tri = ["...W...", "..WWW..", ".WWWWW.", "WWWWWWW"]
    stamp(img, tri, 17, 6)                                   # up
    stamp(img, tri[::-1], 17, 30)                            # down
    left = ["...W", "..WW", ".WWW", "WWWW", ".WWW", "..WW", "...W"]
    stamp(img, left, 6, 17)
    stamp(img, [r[::-1] for r in left], 30, 17)
    return ["".join(r) for r in img]


BLACK = [("X", "000000")]


def button_a():
    img = disc(25, "A", "a", "e", "E")
    stamp(img, with_shadow(UP_ARROW, "e"), 7, 5)
    return ["".join(r) for r in img]


def button_b():
    img = disc(25, "B", "b", "d", "R")
    stamp(img, FIREBALL, 6, 4)
    return ["".join(r) for r in img]


def pause_frames():
    frames = []
    for symbol, ox in ((PAUSE, 6), (PLAY, 7)):
        img = disc(20, "G", "g", "v", "V")
        stamp(img, symbol, ox, 5)
        frames.append(["".join(r) for r in img])
    return frames


# The wipe's edge: 8 rows of scallops that repeat seamlessly down the screen. Each row is solid from
# the side that touches the black area.
SCALLOP = [
    "XXX.....",
    "XXXXX...",
    "XXXXXX..",
    "XXXXXXX.",
    "XXXXXXX.",
    "XXXXXX..",
    "XXXXX...",
    "XXX.....",
]


def main():
    out = [
        "# Screen elements: the touch buttons, the direction pad, the pause button and the wipe edges.",
        "# Made by tools/art/make_ui.py: edit that and run it again rather than this file.",
        "",
        "# The jump button, drawn at scale 2 at half opacity with its top left on the Space region.",
        sprfile.sprite_block("button_a", [button_a()], use="ui base"),
        "# The shoot and run button over the Z region.",
        sprfile.sprite_block("button_b", [button_b()], use="ui base"),
        "# The direction pad, drawn at scale 2.5 about its centre over the arrow regions.",
        sprfile.sprite_block("controller", [dpad()], scale=2, origin=(20, 20), use="ui base"),
        "# Top right of a level: frame 0 while playing (pause), frame 1 while paused (resume).",
        sprfile.sprite_block("pause_button", pause_frames(), use="ui base"),
        "# The ragged edge of the closing wipe, drawn to the right of the black area's edge.",
        sprfile.sprite_block("spr_transition", [SCALLOP], use="base", palette=BLACK),
        "# The ragged edge of the opening wipe, drawn to the left of the black area's edge.",
        sprfile.sprite_block("spr_transition2", [[r[::-1] for r in SCALLOP]], origin=(8, 0), use="base",
                             palette=BLACK),
    ]
    sprfile.write("ui.spr", "\n".join(out))


if __name__ == "__main__":
    main()
