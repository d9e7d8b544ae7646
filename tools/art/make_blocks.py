#!/usr/bin/env python3
"""Builds assets/sprites/blocks.spr: the hittable blocks and what comes out of them.

Blocks are one grid cell (16x16 at scale 4, origin top left). The brick and its pieces share one
drawing, so the four pieces are the brick's own quarters: piece 0 top left, 1 bottom left, 2 bottom
right, 3 top right, which matches the pieces' sideways speeds (0 and 1 fly left, 2 and 3 right).

The used block bumps by drawing itself a little higher in frames 1 to 4; its mask stays the whole
cell, so whatever stands on it is not moved by the picture.

The popping coin rises out of the block's top over a tall frame. Its mask is the coin at rest,
half a cell to the left of and just above the block: the coin block looks for the player with that
mask moved by (32, 100), which puts the box in the cell right under the block, where the player's
head is when it hits it.

Run it from anywhere: python3 tools/art/make_blocks.py
"""
import math

import drawing
import sprfile
from drawing import outline

PALETTE = [
    ("# brick of world 1: mortar, then the bricks from lit to deep", None),
    ("M", "3b1f16"), ("q", "f2b184"), ("p", "d27d4c"), ("o", "b35a35"), ("n", "8a3d26"),
    ("# hard brick: blue-grey stone and its rivets", None),
    ("S", "e0e6f2"), ("s", "a6b0c8"), ("t", "6f7a98"), ("T", "454d68"),
    ("# the coin block's gold and the question mark", None),
    ("G", "fff4b8"), ("g", "ffd65a"), ("h", "efb631"), ("i", "c7831c"), ("j", "8c5410"),
    ("# the used block: dull bronze", None),
    ("E", "d8a86c"), ("e", "ae7a46"), ("f", "7f532e"), ("F", "4f321c"),
    ("# the falling brick: a paler, cracked clay", None),
    ("C", "f6cfa0"), ("c", "dba06a"), ("d", "b07443"), ("D", "6e4226"),
    ("# the impact burst", None),
    ("Y", "fffbe0"), ("y", "ffe27a"), ("z", "ff9c3a"), ("Z", "e2562a"),
]

N = 16


def blank(w=N, h=N):
    return drawing.blank(w, h)


def bevel(g, x0, y0, x1, y1, light, base, shadow, deep):
    """A box with a lit top and left edge and a shaded right and bottom edge (half-open)."""
    for y in range(y0, y1):
        for x in range(x0, x1):
            if y == y1 - 1 or x == x1 - 1:
                c = deep if (y == y1 - 1 and x == x1 - 1) or y == y1 - 1 else shadow
            elif y == y0 or x == x0:
                c = light
            else:
                c = base
            g[y][x] = c


def brick(light="q", base="p", shadow="o", deep="n", mortar="M", cracks=False):
    """Four courses of bricks, every other course offset by half a brick, outlined in ink."""
    g = blank()
    for y in range(N):
        for x in range(N):
            g[y][x] = mortar
    course = 4
    for r in range(4):
        y0 = r * course
        off = 0 if r % 2 == 0 else 4
        for bx in range(-1, 3):
            x0 = bx * 8 + off
            xa, xb = max(x0, 0), min(x0 + 7, N)
            if xb - xa < 2:
                continue
            for y in range(y0, y0 + course - 1):
                for x in range(xa, xb):
                    if y == y0:
                        c = light
                    elif y == y0 + course - 2:
                        c = shadow
                    elif x == xb - 1:
                        c = shadow
                    else:
                        c = base
                    g[y][x] = c
            if xb - xa > 4:
                g[y0 + 1][xa + 1] = light
    if cracks:
        for x, y in ((3, 1), (4, 2), (4, 3), (5, 4), (11, 6), (10, 7), (10, 8), (9, 9), (6, 12), (7, 13)):
            g[y][x] = deep
    for i in range(N):
        g[0][i] = "K"
        g[N - 1][i] = "K"
        g[i][0] = "K"
        g[i][N - 1] = "K"
    return g


def hard_brick():
    g = blank()
    bevel(g, 0, 0, N, N, "S", "s", "t", "T")
    bevel(g, 3, 3, 13, 13, "s", "s", "S", "S")
    for y in range(4, 12):
        for x in range(4, 12):
            g[y][x] = "s" if (x + y) % 5 else "t"
    for cx, cy in ((2, 2), (13, 2), (2, 13), (13, 13)):
        g[cy][cx] = "T"
        g[cy - 1][cx - 1] = "S"
    for i in range(N):
        g[0][i] = g[N - 1][i] = g[i][0] = g[i][N - 1] = "K"
    return g


QUESTION = [
    "..KKKK..",
    ".KWWWWK.",
    "KWWKKWWK",
    "KKK.KWWK",
    "...KWWK.",
    "...KWWK.",
    "...KKKK.",
    "...KWWK.",
    "...KKKK.",
]


def coin_block(phase):
    """The gold block; a glint crosses it once over the frames and the mark bobs a pixel."""
    g = blank()
    bevel(g, 0, 0, N, N, "G", "g", "h", "i")
    for cx, cy in ((2, 2), (13, 2), (2, 13), (13, 13)):
        g[cy][cx] = "j"
    lift = 1 if phase in (1, 2) else 0
    for y, row in enumerate(QUESTION):
        for x, c in enumerate(row):
            if c != ".":
                g[3 + y - lift][4 + x] = c
    glint = [(-4, None), (3, 4), (7, 8), (11, 12), (-4, None), (-4, None)][phase]
    if glint[1] is not None:
        for y in range(1, N - 2):
            for x in (glint[0] + y // 4, glint[1] + y // 4):
                if 1 <= x < N - 2 and g[y][x] in "gh":
                    g[y][x] = "G"
    for i in range(N):
        g[0][i] = g[N - 1][i] = g[i][0] = g[i][N - 1] = "K"
    return g


def empty_block(lift):
    body = blank()
    bevel(body, 0, 0, N, N, "E", "e", "f", "F")
    for cx, cy in ((2, 2), (13, 2), (2, 13), (13, 13)):
        body[cy][cx] = "F"
    for i in range(N):
        body[0][i] = body[N - 1][i] = body[i][0] = body[i][N - 1] = "K"
    g = blank()
    for y in range(N):
        sy = y + lift
        if sy < N:
            g[y] = body[sy][:]
    for y in range(N - lift, N):
        g[y] = ["."] * N
    return g


def quarters(g):
    """The four pieces of a broken block: its quarters, each a little rounded and outlined."""
    spots = [(0, 0), (0, 8), (8, 8), (8, 0)]
    frames = []
    for qx, qy in spots:
        f = blank()
        for y in range(8):
            for x in range(8):
                c = g[qy + y][qx + x]
                if c == "M":
                    c = "n"  # mortar on a loose piece reads as the brick's own dark edge
                f[qy + y][qx + x] = c
        # knock the outer corner off so the piece reads as a chunk, not a tile
        ox = qx + (0 if qx == 0 else 7)
        oy = qy + (0 if qy == 0 else 7)
        f[oy][ox] = "."
        ix = qx + (7 if qx == 0 else 0)
        iy = qy + (7 if qy == 0 else 0)
        f[iy][ix] = "."
        frames.append(outline(f))
    return frames


def coin_frame(t, height=48, rest_top=32):
    """Frame t of the popping coin: it rises fast, slows at the top, sinks a little and fades as
    a sparkle. Its width shows the spin (full, three quarters, edge-on, three quarters)."""
    g = blank(N, height)
    frames = 8
    rise = [0, 10, 16, 20, 22, 21, 19, 17][t]
    top = rest_top - 8 - rise
    widths = [6, 4, 1, 4, 6, 4, 1, 4]
    half = widths[t % len(widths)]
    if t == frames - 1:
        # the last frame is a sparkle where the coin was
        cx, cy = 8, top + 6
        for dx, dy, c in ((0, 0, "W"), (1, 0, "y"), (-1, 0, "y"), (0, 1, "y"), (0, -1, "y"),
                          (2, 0, "z"), (-2, 0, "z"), (0, 2, "z"), (0, -2, "z")):
            g[cy + dy][cx + dx] = c
        return g
    cx = 8
    for y in range(12):
        dy = abs(y - 5.5) / 6.0
        w = max(1, int(round(half * math.sqrt(max(0.0, 1 - dy * dy)))))
        for x in range(cx - w, cx + w):
            edge_l, edge_r = x == cx - w, x == cx + w - 1
            if half <= 1:
                c = "h"
            elif edge_r or y >= 10:
                c = "i"
            elif edge_l or y <= 1:
                c = "G"
            elif half >= 4 and x == cx and 3 <= y <= 8:
                c = "h"
            else:
                c = "g"
            g[top + y][x] = c
    return outline(g)


def burst(t):
    """The impact: a white flash that opens into four sparks and a ring, then fades."""
    g = blank()
    c = 8
    if t == 0:
        for y in range(6, 10):
            for x in range(6, 10):
                g[y][x] = "Y"
        g[5][7] = g[5][8] = g[10][7] = g[10][8] = "y"
        g[7][5] = g[8][5] = g[7][10] = g[8][10] = "y"
    else:
        r = 2 + 2 * t
        for a in range(0, 360, 15):
            x = int(round(c - 0.5 + r * math.cos(math.radians(a))))
            y = int(round(c - 0.5 + r * math.sin(math.radians(a))))
            if 0 <= x < N and 0 <= y < N:
                g[y][x] = ["y", "z", "Z"][t - 1]
        for d in range(1, 3):
            for sx, sy in ((1, 1), (-1, 1), (1, -1), (-1, -1)):
                x = int(c - 0.5 + sx * (r - 1 + d))
                y = int(c - 0.5 + sy * (r - 1 + d))
                if 0 <= x < N and 0 <= y < N and t < 3:
                    g[y][x] = "Y" if d == 1 else "y"
        if t == 1:
            g[7][7] = g[8][8] = g[7][8] = g[8][7] = "y"
    return g


def main():
    out = ["# Generated by tools/art/make_blocks.py; edit the script and run it again rather than this file.",
           "# The hittable blocks, their pieces, the popping coin, the impact burst and the falling brick.",
           "", sprfile.palette_block("blocks", PALETTE)]

    def sprite(name, frames, origin=(0, 0), mask=None, comment=None):
        out.append(sprfile.sprite_block(name, [drawing.rows(f) for f in frames], origin=origin, mask=mask,
                                        use="base blocks", comment=comment))

    b = brick()
    sprite("spr_brickhd", [b])
    hb = hard_brick()
    sprite("spr_hard_brick", [hb])
    sprite("spr_coinblockhd", [coin_block(p) for p in range(6)],
           comment="six frames at 0.2 a frame: a glint crosses the block once a second")
    sprite("spr_emptyhd", [empty_block(lift) for lift in (0, 2, 3, 2, 1)], mask=(0, 0, 16, 16),
           comment="frame 0 at rest, frames 1 to 4 the bump")
    sprite("spr_brokenbrickhd", quarters(b), comment="one frame per piece")
    sprite("spr_brokenbrick2hd", quarters(hb))
    sprite("spr_coinuphd", [coin_frame(t) for t in range(8)], origin=(8, 32), mask=(0, 23, 16, 39),
           comment="drawn from the block's top up; the mask is looked at moved by (32, 100)")
    sprite("spr_hit", [burst(t) for t in range(4)], origin=(8, 8))
    sprite("spr_falling_brick", [brick("C", "c", "d", "D", "D", cracks=True)])
    sprfile.write("blocks.spr", "\n".join(out))


if __name__ == "__main__":
    main()
