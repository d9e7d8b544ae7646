#!/usr/bin/env python3
"""Builds assets/sprites/continue.spr: `death_message`, the continue offer shown when the last life
is lost.

Two frames used as pages, both a rounded navy panel: frame 0 the offer (give up on the left,
continue on the right), frame 1 the notice that the money is short (back on the left, continue
greyed out on the right). The game writes the words itself over the plain upper part, so nothing
here draws letters. The buttons sit exactly on the touch regions the offer tests, which are fixed
in game pixels at the offer's scale of 1.5; in authored pixels (scale 2) they are columns 40..64
and 80..104, rows 51..74. Moving a button here without moving its region makes it lie.

The shapes (panel, buttons, the socket of the badge on the left) are computed from a corner
profile and shaded by how far a pixel lies from the edge and on which side; the symbols are drawn
by hand below.

Run it from anywhere: python3 tools/art/make_continue.py
"""
from drawing import blank, centre_on_face, depths, raised_button, recolour, rounded, side, stamp, with_shadow
import sprfile

W, H = 116, 80
LEFT_BOX = (40, 51, 25, 24)    # x, y, width, height in authored pixels
RIGHT_BOX = (80, 51, 25, 24)
BADGE_BOX = (9, 51, 24, 24)    # balances the pair of buttons, which sit right of the centre

# The touch regions the offer tests, relative to its position, in game pixels at its scale of 1.5:
# left, right, top, bottom.
TOUCH_LEFT = (120, 193.5, 153, 223.5)
TOUCH_RIGHT = (240, 315, 153, 223.5)
GAME_SCALE = 2 * 1.5   # authored scale times the scale the offer is drawn at


def check_boxes():
    """Each button must lie inside its touch region; half a pixel hanging over is the most a
    region that does not fall on the pixel grid leaves."""
    for box, (l, r, t, b) in ((LEFT_BOX, TOUCH_LEFT), (RIGHT_BOX, TOUCH_RIGHT)):
        x, y, w, h = box
        inside = (x >= l / GAME_SCALE and x + w <= r / GAME_SCALE + 0.5 and
                  y >= t / GAME_SCALE and y + h <= b / GAME_SCALE + 0.5)
        assert inside, "button %r leaves its touch region" % (box,)

# Local to this sprite; `base` supplies transparency and the outline ink K.
PALETTE = [
    # the panel: a steel-blue frame lit from the top left around a deep navy field
    ("L", "a9bdf0"), ("l", "7089d0"), ("M", "4c61a8"), ("m", "33457f"),
    ("k", "11163a"),                                  # the dark line inside the frame
    ("P", "222c5e"),                                  # the field the words go on
    ("q", "171e48"), ("p", "303d7a"),                 # the field's inset shadow and lit lower edge
    ("g", "121940"), ("G", "3a4886"),                 # the groove under the words
    # give up: red
    ("R", "ff8a78"), ("r", "e8453c"), ("s", "b4232c"), ("S", "6e1224"),
    # continue: green
    ("A", "8ae884"), ("a", "3fbc4c"), ("e", "24813a"), ("E", "14502a"),
    # back: blue-grey
    ("B", "b9c6e0"), ("b", "7d8fb8"), ("n", "56668f"), ("N", "343f62"),
    # continue when it cannot be had: dull greys with a dim symbol
    ("X", "767b8c"), ("x", "5d6172"), ("y", "4a4d5c"), ("Y", "33353f"), ("z", "8d91a0"),
    # the badge: a heart for the lost lives, a coin for the missing money
    ("H", "ffb0a4"), ("h", "f0524a"), ("i", "c02a34"),
    ("C", "fff4b8"), ("c", "ffd65a"), ("d", "efb631"), ("D", "c7831c"), ("o", "8c5410"),
]


def panel():
    img = blank(W, H)
    shape = rounded(W, H, [6, 4, 3, 2, 1, 1])
    d = depths(shape)
    for (x, y), dep in d.items():
        s = side(d, (x, y))
        if dep == 0:
            ch = "K"
        elif dep <= 2:
            # the frame: a raised lip, bright on top, dark underneath
            ch = {"lit": "L" if dep == 1 else "l", "shade": "m" if dep == 2 else "M", "mid": "l"}[s]
        elif dep == 3:
            ch = "k"
        elif dep == 4:
            # the field sits a step below the frame: shadowed under its top and left edges
            ch = {"lit": "q", "shade": "p", "mid": "P"}[s]
        else:
            ch = "P"
        img[y][x] = ch
    # a groove between the words and the buttons, as wide as the row of things under it
    for x in range(BADGE_BOX[0], RIGHT_BOX[0] + RIGHT_BOX[2]):
        img[48][x] = "g"
        img[49][x] = "G"
    return img


def button(light, base, shade, rim, rim_rows=3):
    """A raised rounded button the size of the offer's buttons."""
    return raised_button(LEFT_BOX[2], LEFT_BOX[3], light, base, shade, rim, rim_rows)


def place(img, sprite, box):
    bx, by, _, _ = box
    stamp(img, ["".join(r) for r in sprite], bx, by)


CROSS = [
    ".WW......WW.",
    "WWWW....WWWW",
    "WWWWW..WWWWW",
    ".WWWWWWWWWW.",
    "..WWWWWWWW..",
    "...WWWWWW...",
    "...WWWWWW...",
    "..WWWWWWWW..",
    ".WWWWWWWWWW.",
    "WWWWW..WWWWW",
    "WWWW....WWWW",
    ".WW......WW.",
]

# A triangle looks left of centre when its box is centred, hence the empty column in front.
PLAY = ["." + "W" * n + "." * (10 - n) for n in (2, 3, 5, 6, 8, 9, 10, 9, 8, 6, 5, 3, 2)]

BACK = [
    ".....W......",
    "....WW......",
    "...WWW......",
    "..WWWWWWWWWW",
    ".WWWWWWWWWWW",
    "WWWWWWWWWWWW",
    ".WWWWWWWWWWW",
    "..WWWWWWWWWW",
    "...WWW......",
    "....WW......",
    ".....W......",
]

HEART = [
    "..KKKK.....KKKK..",
    ".KHHhhK...KhhhiK.",
    "KHHhhhhK.KhhhhhiK",
    "KHhhhhhhKhhhhhhiK",
    "KhhhhhhhhhhhhhhiK",
    "KhhhhhhhhhhhhhhiK",
    "KhhhhhhhhhhhhhiiK",
    ".KhhhhhhhhhhhiiK.",
    "..KhhhhhhhhhiiK..",
    "...KhhhhhhhiiK...",
    "....KhhhhhiiK....",
    ".....KhhhiiK.....",
    "......KhiiK......",
    ".......KiK.......",
    "........K........",
]

# The column the crack runs down on each row of the heart, from the notch at the top to the point.
CRACK = [8, 8, 8, 8, 7, 6, 7, 8, 9, 8, 7, 8, 8, 8, 8]


def disc_pixels(size):
    c = size / 2.0
    r = size / 2.0 - 0.1
    return {(x, y) for y in range(size) for x in range(size)
            if (x + 0.5 - c) ** 2 + (y + 0.5 - c) ** 2 <= r * r}


def facing(x, y, size):
    """How much a pixel of a disc faces the top left light: above 0 lit, below 0 in shade."""
    c = size / 2.0
    return -((x + 0.5 - c) + (y + 0.5 - c))


def socket():
    """The recess the badge sits in: a darker round hollow, lit the other way round from the
    raised buttons, so it reads as sunk into the panel."""
    bx, by, bw, bh = BADGE_BOX
    size = min(bw, bh)
    shape = disc_pixels(size)
    d = depths(shape, diagonal=False)
    img = blank(bw, bh)
    ox, oy = (bw - size) // 2, (bh - size) // 2
    for (x, y), dep in d.items():
        f = facing(x, y, size)
        if dep == 0:
            ch = "k" if f > 1 else ("G" if f < -1 else "g")
        elif dep == 1 and f > 3:
            ch = "k"   # the rim's shadow falls into the hollow from the top left
        else:
            ch = "g"
        img[oy + y][ox + x] = ch
    return img


def broken_heart():
    """The heart split along the crack, its left half dropped a pixel and pushed out a pixel."""
    h, w = len(HEART), len(HEART[0])
    out = blank(w + 1, h + 1)
    for y in range(h):
        c = CRACK[y]
        for x in range(w):
            ch = HEART[y][x]
            if ch == "." or x == c:
                continue
            if x == c - 1 or x == c + 1:
                ch = "K"   # each half is closed along the break with the outline ink
            if x < c:
                out[y + 1][x] = ch
            else:
                out[y][x + 1] = ch
    return ["".join(r) for r in out]


def coin_short():
    """A coin with a red bar across it: the money is not there."""
    size = 16
    shape = disc_pixels(size)
    d = depths(shape, diagonal=False)
    img = blank(size, size)
    for (x, y), dep in d.items():
        f = facing(x, y, size)
        if dep == 0:
            ch = "K"
        elif dep == 1:
            ch = "C" if f > 2 else ("o" if f < -3 else ("D" if f < 0 else "d"))
        elif dep == 2 and f > 3:
            ch = "d"
        else:
            ch = "c"
        img[y][x] = ch
    # the stamped bar in the middle of the face, as on the coins in the levels
    for y in range(4, 12):
        img[y][7] = "C"
        img[y][8] = "D"
    # the bar, from the top right to the bottom left, outlined so it stays clear of the gold; it
    # reaches a pixel past the rim so it reads as lying over the coin
    near = {(x + dx, y + dy) for (x, y) in shape for dx in (-1, 0, 1) for dy in (-1, 0, 1)}
    for y in range(size):
        for x in range(size):
            t = x + y - (size - 1)
            if (x, y) not in near or abs(x - y) > size - 4:
                continue
            if t in (-1, 0, 1):
                img[y][x] = "Hhi"[t + 1]
            elif t in (-2, 2):
                img[y][x] = "K"
    return ["".join(r) for r in img]


def centre_in(img, rows, box):
    bx, by, bw, bh = box
    sw, sh = max(len(r) for r in rows), len(rows)
    stamp(img, rows, bx + (bw - sw) // 2, by + (bh - sh) // 2)


def frame(page):
    img = panel()
    place(img, socket(), BADGE_BOX)
    if page == 0:
        place(img, button("R", "r", "s", "S"), LEFT_BOX)
        centre_on_face(img, with_shadow(CROSS, "s"), LEFT_BOX)
        place(img, button("A", "a", "e", "E"), RIGHT_BOX)
        centre_on_face(img, with_shadow(PLAY, "e"), RIGHT_BOX)
        centre_in(img, broken_heart(), BADGE_BOX)
    else:
        place(img, button("B", "b", "n", "N"), LEFT_BOX)
        centre_on_face(img, with_shadow(BACK, "n"), LEFT_BOX)
        place(img, button("X", "x", "y", "Y"), RIGHT_BOX)
        centre_on_face(img, recolour(PLAY, "z"), RIGHT_BOX)
        centre_in(img, coin_short(), BADGE_BOX)
    return ["".join(r) for r in img]


def main():
    check_boxes()
    out = [
        "# The continue offer shown when the last life is lost, drawn at scale 1.5 by the game,",
        "# which writes the words over the upper part itself.",
        "# Made by tools/art/make_continue.py: edit that and run it again rather than this file.",
        "",
        sprfile.sprite_block("death_message", [frame(0), frame(1)], scale=2, use="base", palette=PALETTE,
                             notes=["page 0: the offer", "page 1: not enough money"]),
    ]
    sprfile.write("continue.spr", "\n".join(out))


if __name__ == "__main__":
    main()
