#!/usr/bin/env python3
"""Builds assets/sprites/results.spr: the world results screens.

`world_cleared` has three frames that rate the world's best score by the stars lit in the upper
middle (one, two, three); `world_failed` has one frame, the same panel in a dull grey trim with
three empty stars and the next-world button greyed out.

The game writes the title line, the score and the best score itself, so nothing here draws
letters, and the places it writes to stay plain: the title plate at the top (centred on authored
(99, 17)) and the right half of the score plate (rows 90..125 from column 112). The icons at the
left of the score plate say which line is which: a sack of coins for the run, a trophy for the
best.

The buttons sit exactly on the boxes the screen tests, which are fixed in game pixels at scale 1;
in authored pixels (scale 2) they are rows 184..208 and columns 50..74 (title), 88..112 (again)
and 114..152 (next). The again and next boxes touch in game pixels, so the next button's art
starts a column later to keep a dark gap between the two. Moving a button here without moving
its box makes it lie.

Run it from anywhere: python3 tools/art/make_results.py
"""
import math
from drawing import blank, centre_on_face, depths, recolour, rounded, side, stamp, with_shadow
from drawing import raised_button as button  # the results' buttons are the offer's, at their own sizes
import sprfile

W, H = 200, 220
TITLE_BOX = (50, 184, 25, 25)    # x, y, width, height in authored pixels
AGAIN_BOX = (88, 184, 25, 25)
NEXT_BOX = (114, 184, 39, 25)
TITLE_PLATE = (26, 7, 148, 21)   # where the title line is written, centred on (99, 17)
SCORE_PLATE = (58, 86, 118, 44)  # the score at row ~95 and the best at row ~114, from column 112
BUTTON_TRAY = (45, 180, 113, 33)  # the buttons stand in a shallow tray of their own
SACK_AT = (75, 97)
TROPHY_AT = (75, 116)

# Local to this sprite; `base` supplies transparency, the outline ink K and the white W.
PALETTE = [
    # the navy field the panel is made of
    ("j", "11163a"),                                  # the dark line inside the trim
    ("P", "222c5e"),                                  # the field
    ("q", "171e48"), ("p", "303d7a"),                 # the field's inset shadow and lit lower edge
    ("g", "121940"), ("G", "3a4886"),                 # grooves and the sunken plates
    ("v", "1a2250"),                                  # the floor of the sunken plates
    # the trim of a cleared world: gold
    ("1", "fff4b8"), ("2", "ffd65a"), ("3", "efb631"), ("4", "c7831c"), ("5", "8c5410"),
    # the trim of a failed world: dull steel grey
    ("6", "c3c6d2"), ("7", "9296a8"), ("8", "6e7285"), ("9", "50536a"), ("0", "383a4c"),
    # lit stars (gold, as the trim) and the empty ones (sunk into the field)
    ("e", "2b3570"), ("f", "0d1230"),
    # sparkles
    ("t", "fffbe0"),
    # title: blue
    ("B", "b9c6e0"), ("b", "7d8fb8"), ("n", "56668f"), ("N", "343f62"),
    # again: orange
    ("O", "ffc27a"), ("o", "f58a2a"), ("r", "c25a17"), ("R", "7a3210"),
    # next: green
    ("A", "8ae884"), ("a", "3fbc4c"), ("E", "24813a"), ("F", "14502a"),
    # next when there is no next: flat greys with a dim symbol
    ("X", "767b8c"), ("x", "5d6172"), ("y", "4a4d5c"), ("Y", "33353f"), ("z", "8d91a0"),
    # the coin sack: brown cloth and a rope
    ("S", "d9a66a"), ("s", "b07a45"), ("u", "82522c"), ("U", "55321c"), ("h", "e8d4a8"),
    # the house's roof
    ("H", "ff8a78"), ("i", "e8453c"), ("I", "b4232c"), ("c", "c9d0e6"),
]

GOLD = ("1", "2", "3", "4", "5")
STEEL = ("6", "7", "8", "9", "0")


def sunken(img, box, floor="v"):
    """A plate pressed into the field: shadowed under its top and left edges, lit along the
    others, so the words written on it read as sitting in a tray."""
    bx, by, bw, bh = box
    shape = rounded(bw, bh, [2, 1])
    d = depths(shape)
    for (x, y), dep in d.items():
        s = side(d, (x, y)) if dep <= 1 else "mid"
        if dep == 0:
            ch = {"lit": "g", "shade": "G", "mid": "g"}[s]
        elif dep == 1 and s == "lit":
            ch = "q"
        else:
            ch = floor
        img[by + y][bx + x] = ch


def panel(trim):
    light, base, mid, dark, deep = trim
    img = blank(W, H)
    shape = rounded(W, H, [8, 6, 4, 3, 2, 2, 1, 1])
    d = depths(shape)
    for (x, y), dep in d.items():
        s = side(d, (x, y)) if dep <= 5 else "mid"   # deeper in, the side does not matter
        if dep == 0:
            ch = "K"
        elif dep <= 3:
            # the trim: a raised band, bright on top, deep underneath
            if s == "lit":
                ch = (light, base, mid)[dep - 1]
            elif s == "shade":
                ch = (mid, dark, deep)[dep - 1]
            else:
                ch = (base, mid, dark)[dep - 1]
        elif dep == 4:
            ch = "j"
        elif dep == 5:
            # the field sits a step below the trim
            ch = {"lit": "q", "shade": "p", "mid": "P"}[s]
        else:
            ch = "P"
        img[y][x] = ch
    # a stud in each corner of the trim, where the band turns
    for cx, cy in ((9, 9), (W - 10, 9), (9, H - 10), (W - 10, H - 10)):
        stud(img, cx, cy, trim)
    sunken(img, TITLE_PLATE)
    sunken(img, SCORE_PLATE)
    sunken(img, BUTTON_TRAY)
    # grooves that set off the stars and the row of buttons
    for x in range(20, W - 20):
        img[72][x] = "g"
        img[73][x] = "G"
    return img


def stud(img, cx, cy, trim):
    light, base, mid, dark, deep = trim
    rows = [
        ".KKK.",
        "K" + light + base + mid + "K",
        "K" + base + mid + dark + "K",
        "K" + mid + dark + deep + "K",
        ".KKK.",
    ]
    stamp(img, rows, cx - 2, cy - 2)


def star_pixels(cx, cy, outer, inner=0.48):
    """The pixels of a five-pointed star, point up, each tagged with how much its facet faces the
    top left light: every arm is two facets split along its ridge, as on a cut star."""
    pts = []
    for i in range(10):
        a = math.radians(-90 + 36 * i)
        r = outer if i % 2 == 0 else outer * inner
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    light = (-0.6, -0.8)
    out = {}
    x0, x1 = int(cx - outer - 1), int(cx + outer + 2)
    y0, y1 = int(cy - outer - 1), int(cy + outer + 2)
    for y in range(y0, y1):
        for x in range(x0, x1):
            px, py = x + 0.5, y + 0.5
            for i in range(10):
                a, b = pts[i], pts[(i + 1) % 10]
                if in_triangle((px, py), (cx, cy), a, b):
                    mx, my = (a[0] + b[0]) / 2 - cx, (a[1] + b[1]) / 2 - cy
                    n = math.hypot(mx, my) or 1
                    out[(x, y)] = (mx * light[0] + my * light[1]) / n
                    break
    return out


def in_triangle(p, a, b, c):
    def cross(o, u, v):
        return (u[0] - o[0]) * (v[1] - o[1]) - (u[1] - o[1]) * (v[0] - o[0])
    d1, d2, d3 = cross(a, b, p), cross(b, c, p), cross(c, a, p)
    neg = d1 < 0 or d2 < 0 or d3 < 0
    pos = d1 > 0 or d2 > 0 or d3 > 0
    return not (neg and pos)


def star(img, cx, cy, outer, lit):
    px = star_pixels(cx, cy, outer)
    shape = set(px)
    d = depths(shape, diagonal=False)
    for (x, y), f in px.items():
        dep = d[(x, y)]
        if lit:
            if dep == 0:
                ch = "K"
            elif f > 0.45:
                ch = "1"
            elif f > -0.1:
                ch = "2"
            elif f > -0.6:
                ch = "3"
            else:
                ch = "4"
            if dep == 1 and f < -0.1:
                ch = "5" if f < -0.6 else "4"   # the lower rims fall away into shadow
        else:
            # an empty star is a hollow pressed into the field, lit the other way round
            if dep == 0:
                ch = "f" if f > -0.1 else "G"
            elif f > 0.3:
                ch = "g"
            elif f > -0.4:
                ch = "q"
            else:
                ch = "e"
        img[y][x] = ch
    if lit:
        # the shine on the upper left arm
        stamp(img, ["tt", "t."], int(cx - outer * 0.22), int(cy - outer * 0.35))


def sparkle(img, x, y, big=False):
    rows = ["..t..", ".tWt.", "tWWWt", ".tWt.", "..t.."] if big else [".t.", "tWt", ".t."]
    n = len(rows) // 2
    stamp(img, rows, x - n, y - n)


# the middle star stands a little higher and larger; all three keep clear of the title plate
STAR_Y = 46
STARS = [(61, STAR_Y + 3, 14.5), (99.5, STAR_Y, 17.0), (138, STAR_Y + 3, 14.5)]


def stars(img, lit_count):
    for i, (cx, cy, r) in enumerate(STARS):
        star(img, cx, cy, r, i < lit_count)
    spots = [[(42, 36, False), (74, 60, True)],
             [(118, 31, True), (86, 62, False)],
             [(157, 38, False), (150, 61, True)]]
    for i in range(lit_count):
        for x, y, big in spots[i]:
            sparkle(img, x, y, big)


HOUSE = [
    "...........KK....",
    ".......K..KccK...",
    "......KHK.KccK...",
    ".....KHHiK.ccK...",
    "....KHHiiiKccK...",
    "...KHHiiiiiKcK...",
    "..KHHiiiiiiiKK...",
    ".KHHiiiiiiiiiIK..",
    "KHHiiiiiiiiiiiIK.",
    "KKKWWWWWWWWWWKKK.",
    "..KWWWWWWWWWWcK..",
    "..KWWWKKKKWWWcK..",
    "..KWWWKnnKWWWcK..",
    "..KWWWKnnKWWWcK..",
    "..KWWWKnnKWWWcK..",
    "..KKKKKKKKKKKKK..",
]


def house():
    """The home symbol: a white house with a red roof, a chimney and a dark door; the wall's
    right edge is a shade greyer so the house keeps its shape on the pale button."""
    return [r.replace("c", "I") if y < 9 else r for y, r in enumerate(HOUSE)]


# A ring that comes round clockwise to an arrowhead standing across its top end: play it again.
RETRY = [
    ".......W.......",
    ".......WW......",
    "...WWWWWWW.....",
    ".WWWWWWWWWW....",
    ".WWWWWWWWW.....",
    "WWWW...WW......",
    "WWW....W....WWW",
    "WWW.........WWW",
    "WWW.........WWW",
    "WWW.........WWW",
    ".WWW.......WWW.",
    ".WWWWW...WWWWW.",
    "..WWWWWWWWWWW..",
    "....WWWWWWW....",
]


def retry_arrow():
    return list(RETRY)


NEXT_ARROW = [
    "............W.......",
    "............WW......",
    "............WWW.....",
    "............WWWW....",
    "WWWWWWWWWWWWWWWWW...",
    "WWWWWWWWWWWWWWWWWW..",
    "WWWWWWWWWWWWWWWWWWW.",
    "WWWWWWWWWWWWWWWWWWWW",
    "WWWWWWWWWWWWWWWWWWW.",
    "WWWWWWWWWWWWWWWWWW..",
    "WWWWWWWWWWWWWWWWW...",
    "............WWWW....",
    "............WWW.....",
    "............WW......",
    "............W.......",
]


def next_arrow():
    return list(NEXT_ARROW)


SACK = [
    "....KKKKK......",
    "...KhSSSsK.....",
    "....KsssK......",
    "....KUUUK......",
    "...KSSSSsK.....",
    "..KSShSSSsK....",
    ".KSShSSSSsK....",
    ".KShSSSSSssK...",
    "KSShSSSSSssK...",
    "KShSSSSSSssK...",
    "KSSSSSSSSsuK...",
    "KsSSSSSSssuK...",
    ".KssssssuuK....",
    "..KKKKKKKK.....",
]

COIN = [
    ".KKKKK.",
    "K12223K",
    "K12234K",
    "K22334K",
    "K23344K",
    "K33445K",
    ".KKKKK.",
]


def sack():
    """A cloth sack tied at the neck with a coin leaning on it: the run's takings."""
    rows = [list(r) for r in SACK]
    for y, r in enumerate(COIN):
        for x, ch in enumerate(r):
            if ch != ".":
                rows[7 + y][8 + x] = ch
    return ["".join(r) for r in rows]


TROPHY = [
    "..KKKKKKKKKK..",
    "KKK11222233KKK",
    "K.K12222233K.K",
    "K.K12222334K.K",
    "K.K12222334K.K",
    ".KK12223334KK.",
    "..K1222334K...",
    "...K22334K....",
    "....K234K.....",
    ".....K3K......",
    ".....K3K......",
    "....K234K.....",
    "...KKKKKKK....",
    "...K55555K....",
    "...KKKKKKK....",
]


def trophy():
    rows = [list(r) for r in TROPHY]
    # the handles are gold rings round an open middle
    for y in (1, 2, 3, 4, 5):
        for x in (1, 12):
            if rows[y][x] == ".":
                rows[y][x] = "3" if y < 5 else "."
    rows[6][10] = "K"
    rows[6][11] = "."
    rows[6][12] = "."
    return ["".join(r) for r in rows]


def centre_at(img, rows, x, y):
    w, h = max(len(r) for r in rows), len(rows)
    stamp(img, rows, x - w // 2, y - h // 2)


def frame(cleared, lit_count):
    img = panel(GOLD if cleared else STEEL)
    stars(img, lit_count)
    centre_at(img, sack(), *SACK_AT)
    centre_at(img, trophy(), *TROPHY_AT)

    def put(rows, box):
        stamp(img, rows, box[0], box[1])

    put(button(TITLE_BOX[2], TITLE_BOX[3], "B", "b", "n", "N"), TITLE_BOX)
    centre_on_face(img, house(), TITLE_BOX)
    put(button(AGAIN_BOX[2], AGAIN_BOX[3], "O", "o", "r", "R"), AGAIN_BOX)
    centre_on_face(img, with_shadow(retry_arrow(), "r"), AGAIN_BOX)
    if cleared:
        put(button(NEXT_BOX[2], NEXT_BOX[3], "A", "a", "E", "F"), NEXT_BOX)
        centre_on_face(img, with_shadow(next_arrow(), "E"), NEXT_BOX)
    else:
        put(button(NEXT_BOX[2], NEXT_BOX[3], "X", "x", "y", "Y"), NEXT_BOX)
        centre_on_face(img, recolour(next_arrow(), "z"), NEXT_BOX)
    return ["".join(r) for r in img]


def screen(name, pages):
    return sprfile.sprite_block(name, [frame(cleared, lit) for _, cleared, lit in pages], scale=2, use="base",
                                palette=PALETTE, notes=[note for note, _, _ in pages])


def main():
    out = [
        "# The world results screens, drawn at scale 1 by the game, which writes the title line,",
        "# the score and the best score over the plain plates itself.",
        "# Made by tools/art/make_results.py: edit that and run it again rather than this file.",
        "",
        screen("world_cleared", [("frame 0: one star", True, 1),
                                 ("frame 1: two stars", True, 2),
                                 ("frame 2: three stars", True, 3)]),
        screen("world_failed", [("the only frame: no stars, no next world", False, 0)]),
    ]
    sprfile.write("results.spr", "\n".join(out))


if __name__ == "__main__":
    main()
