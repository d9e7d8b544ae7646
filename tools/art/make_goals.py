#!/usr/bin/env python3
"""Builds assets/sprites/goals.spr: the flag pole that ends a plain level (`goal`) and the star on a
pedestal that ends a world (`goal_world`).

A goal shows frame 0 until the player touches it, then plays frames 1 to 5 once at 0.2 frames per
game frame (half a second in all) and rests on frame 5, so frame 5 is the finished look and the
frames between are the flourish.

The art is computed: solid parts (pole, banner, star, pedestals) are drawn on one layer and get a
dark outline; glows and rays go on a layer behind them and sparkles on a layer in front, neither
outlined, so light never looks cut out of card. Palette letters are those of the `goals` palette
written at the top of the output, plus `base` from 00_palettes.spr.

Run it from anywhere: python3 tools/art/make_goals.py
"""
import math
import sprfile

PALETTE = [
    ("# steel of the pole: its lit side and its shaded side", None),
    ("A", "f4f6fb"), ("a", "c5cde0"),
    ("# gold: finial, trims, the lit star", None),
    ("G", "fff4b8"), ("g", "ffd65a"), ("h", "efb631"), ("i", "c7831c"), ("j", "8c5410"),
    ("# the star before it lights up: tarnished brass", None),
    ("d", "d9c08a"), ("e", "b09561"), ("f", "82693f"), ("F", "54422a"),
    ("# the banner", None),
    ("R", "ff7b6b"), ("r", "e23a36"), ("q", "ad1f2d"), ("Q", "6e1224"),
    ("# pedestal stone", None),
    ("S", "dfe3ee"), ("s", "a9b0c7"), ("t", "767e9c"), ("T", "4d536f"),
    ("# sparkles: white core, pale and golden arms", None),
    ("y", "fff6a8"), ("z", "ffd23c"),
    ("# light: see-through glow and rays, strongest first", None),
    ("1", "fffbe0f0"), ("2", "fff4b8d0"), ("3", "ffeb90a0"), ("4", "ffe27870"),
]


class Layers:
    """Back (light), body (outlined part by part) and front (sparkles), composed in that order."""

    def __init__(self, w, h):
        self.w, self.h = w, h
        self.back = {}
        self.body = {}
        self.front = {}

    def put(self, layer, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            layer[(x, y)] = c

    def stamp(self, layer, rows, ox, oy):
        for y, row in enumerate(rows):
            for x, c in enumerate(row):
                if c != ".":
                    self.put(layer, ox + x, oy + y, c)

    def outline_part(self, pixels):
        """Lays a finished part on the body with its own outline, so it stays apart from what it
        overlaps (the upper block of a plinth over the lower)."""
        for (x, y) in pixels:
            for nx, ny in ((x + 1, y), (x - 1, y), (x, y + 1), (x, y - 1)):
                if (nx, ny) not in pixels:
                    self.put(self.body, nx, ny, "K")
        for (x, y), c in pixels.items():
            self.put(self.body, x, y, c)

    def rows(self):
        out = [["."] * self.w for _ in range(self.h)]
        for (x, y), c in self.back.items():
            out[y][x] = c
        for (x, y), c in self.body.items():
            out[y][x] = c
        for (x, y), c in self.front.items():
            out[y][x] = c
        return ["".join(r) for r in out]


def block(x0, y0, x1, y1, light, base, shadow, deep):
    """A bevelled stone block, half-open box: lit top and left edges, shaded right and bottom."""
    px = {}
    for y in range(y0, y1):
        for x in range(x0, x1):
            if y == y1 - 1:
                c = deep
            elif y == y0:
                c = light
            elif x == x1 - 1:
                c = shadow
            elif x == x0:
                c = light
            else:
                c = base
            px[(x, y)] = c
    return px


# Sparkles, largest first; '.' leaves what is beneath.
SPARKLE_BIG = [
    "...z...",
    "...y...",
    "..yWy..",
    "zyWWWyz",
    "..yWy..",
    "...y...",
    "...z...",
]
SPARKLE_MID = [
    "..z..",
    "..y..",
    "zyWyz",
    "..y..",
    "..z..",
]
SPARKLE_SMALL = [
    ".y.",
    "yWy",
    ".y.",
]
SPARKLE_DOT = ["W"]
SPARKLES = {"big": SPARKLE_BIG, "mid": SPARKLE_MID, "small": SPARKLE_SMALL, "dot": SPARKLE_DOT}


def sparkle(layers, kind, cx, cy):
    rows = SPARKLES[kind]
    n = len(rows)
    layers.stamp(layers.front, rows, cx - n // 2, cy - n // 2)


LIGHTS = "1234"                   # the see-through light letters, strongest first


def shine(layers, x, y, letter):
    """Puts light behind the body, never covering stronger light with fainter."""
    if 0 <= x < layers.w and 0 <= y < layers.h:
        old = layers.back.get((x, y))
        if old is None or old > letter:
            layers.back[(x, y)] = letter


def aura(layers, part, rings):
    """Light hugging a part's silhouette. rings lists, from the outline outwards, a light letter and
    how densely it is laid: "solid", "checker" or "sparse". See-through light over a dark level
    turns to a dirty grey when it is laid as a flat disc; close to the outline and broken up into
    dots further out it reads as the thing itself shining, over any sky. The rings grow
    alternately by edge and by corner neighbours, which keeps them round, not diamond-shaped."""
    seen = set(part)
    edge = set(part)
    for k, ring in enumerate([None] + list(rings)):
        steps = ((1, 0), (-1, 0), (0, 1), (0, -1))
        if k % 2 == 0 and k > 0:
            steps += ((1, 1), (1, -1), (-1, 1), (-1, -1))
        grown = {(x + dx, y + dy) for (x, y) in edge for dx, dy in steps} - seen
        seen |= grown
        edge = grown
        if ring is None:
            continue              # the outline goes here
        letter, density = ring
        for (x, y) in grown:
            if density == "checker" and (x + y) % 2:
                continue
            if density == "sparse" and (x % 2 or (y + x // 2) % 2):
                continue
            shine(layers, x, y, letter)


# ---------------------------------------------------------------------------------------------
# The plain goal: a steel pole with a gold finial on a stone plinth. The banner waits at the foot;
# touched, it runs up the pole, shaking out as it goes, and bursts into sparkles at the top.

FLAG_W, FLAG_H = 24, 64
POLE_L, POLE_R = 11, 12           # the two columns of the pole, either side of the centre line
FINIAL_TOP = 5
FINIAL = [
    ".gggh.",
    "gGGghi",
    "gGghhi",
    "ghhhii",
    "ihhiij",
    ".iijj.",
]
FINIAL_SHINE = [                  # the finial catching the light once the banner is up
    ".gGgh.",
    "gWWggi",
    "GWGghi",
    "gGghhi",
    "ihhhij",
    ".iijj.",
]
EMBLEM = [                        # a gold star on the banner
    "..G..",
    ".Ggg.",
    "Ggggh",
    ".ggh.",
    ".g.h.",
]
BANNER_LEN = 9                    # columns of cloth right of the pole
BANNER_ROWS = 9


def banner(layers, top, amp, phase, droop=0.0):
    """The banner hung from the pole's right side with its top hem at row `top`. The free end
    swings on a wave whose reach grows along the cloth (the sleeve on the pole cannot move); droop
    pulls the free end down, as a flag hangs with no wind. A cloth this small tears apart if its
    columns move by more than a pixel, so the ripple is carried mostly by the shading: each column
    is lit by the slope of the wave there."""
    x0 = POLE_R + 2
    px = {}
    offs = []
    for i in range(BANNER_LEN - 1):
        t = i / float(BANNER_LEN - 2)
        offs.append(int(round(amp * t * math.sin(phase - i * 0.9) + droop * t * t)))
    offs.append(offs[-1])         # the two points of the tail move together or it looks torn
    for i in range(BANNER_LEN):
        off = offs[i]
        slope = math.cos(phase - i * 0.9)
        if i == 0:
            shade = "q"           # the sleeve round the pole
        elif slope > 0.45:
            shade = "R"
        elif slope < -0.45:
            shade = "q"
        else:
            shade = "r"
        for j in range(BANNER_ROWS):
            # The swallow tail: a notch in the middle of the last two columns.
            if i == BANNER_LEN - 2 and j == 4:
                continue
            if i == BANNER_LEN - 1 and 3 <= j <= 5:
                continue
            c = shade
            if j == BANNER_ROWS - 1:
                c = "Q" if shade == "q" else "q"
            elif j == 0 and shade != "q":
                c = "R"
            px[(x0 + i, top + j + off)] = c
        if 2 <= i <= 6:
            for j, ch in enumerate(EMBLEM):
                c = ch[i - 2]
                if c != ".":
                    px[(x0 + i, top + 2 + j + off)] = c
    for (x, y), c in px.items():
        layers.put(layers.body, x, y, c)


def flare(layers, cx, cy, reach, arm, diagonal=0):
    """The finial flashing: a cross of light behind the ball, from `reach` out to `arm` pixels from
    its centre. The arms are two pixels wide at the ball (it is centred on the boundary between two
    columns and two rows, as the pole is), narrow to one and end in a dot, which makes them read as
    light rather than as sticks; diagonal adds short spokes between them."""
    for d in range(reach, arm + 1):
        f = (d - reach) / max(1.0, arm - reach)
        if f >= 0.8:
            if d != arm:
                continue
            letter, widths = "3", (0,)
        elif f >= 0.45:
            letter, widths = "2", (0,)
        else:
            letter, widths = "1", (0, 1)
        for w in widths:
            for x, y in ((cx - 1 - d, cy - 1 + w), (cx + d, cy - 1 + w), (cx - 1 + w, cy - 1 - d)):
                shine(layers, x, y, letter)
    for d in range(reach - 1, reach - 1 + diagonal):
        letter = "2" if d < reach - 1 + diagonal // 2 else "3"
        for sx, sy in ((-1, -1), (1, -1), (-1, 1), (1, 1)):
            shine(layers, cx + (d if sx > 0 else -1 - d), cy + (d if sy > 0 else -1 - d), letter)


# Frame by frame: the banner's top hem, how hard it waves, its phase and sag, and the sparkles.
FLAG_FRAMES = [
    dict(top=43, amp=0.0, phase=0.4, droop=2.0,
         sparkles=[("dot", 10, FINIAL_TOP + 1)]),
    dict(top=35, amp=0.8, phase=1.4, droop=1.0,
         sparkles=[("mid", 17, 48), ("small", 7, 42), ("dot", 8, 51)]),
    dict(top=26, amp=1.0, phase=2.8, droop=0.0,
         sparkles=[("mid", 19, 39), ("small", 7, 33), ("dot", 16, 46), ("dot", 6, 48)]),
    dict(top=18, amp=1.2, phase=4.2, droop=0.0, flare=(4, 6, 0),
         sparkles=[("big", 5, 24), ("mid", 19, 30), ("small", 8, 37), ("dot", 16, 41)]),
    # The flourish: the banner snaps out at the top, the finial flares, stars fly off it.
    dict(top=13, amp=1.2, phase=5.6, droop=-0.8, flare=(4, 11, 3), shine=True,
         sparkles=[("big", 4, 16), ("big", 20, 3), ("mid", 4, 3), ("mid", 21, 27),
                   ("small", 7, 27), ("dot", 16, 1), ("dot", 1, 10), ("dot", 9, 33)]),
    dict(top=13, amp=0.8, phase=7.0, droop=0.0, flare=(4, 7, 0), shine=True,
         sparkles=[("mid", 4, 14), ("small", 20, 3), ("dot", 21, 26)]),
]


def flag_frame(n):
    look = FLAG_FRAMES[n]
    L = Layers(FLAG_W, FLAG_H)
    finial = {}
    rows = FINIAL_SHINE if look.get("shine") else FINIAL
    for y, row in enumerate(rows):
        for x, c in enumerate(row):
            if c != ".":
                finial[(9 + x, FINIAL_TOP + y)] = c
    if look.get("flare"):
        flare(L, 12, FINIAL_TOP + 3, *look["flare"])
    for (x, y), c in finial.items():
        L.put(L.body, x, y, c)
    collar = FINIAL_TOP + 6
    for x, c in zip(range(10, 14), "hgii"):
        L.put(L.body, x, collar, c)
    for y in range(collar + 1, 56):
        L.put(L.body, POLE_L, y, "A")
        L.put(L.body, POLE_R, y, "a")
    banner(L, look["top"], look["amp"], look["phase"], look["droop"])

    body = dict(L.body)
    L.body = {}
    L.outline_part(body)
    # The plinth: a lower block and a narrower upper one, the upper with its own outline.
    lower = block(5, 58, 19, 63, "S", "s", "t", "T")
    for x in range(7, 17):              # a gold band across its face
        lower[(x, 60)] = "g" if x < 9 else ("h" if x < 15 else "i")
    L.outline_part(lower)
    L.outline_part(block(8, 54, 16, 58, "S", "s", "t", "T"))

    for kind, x, y in look["sparkles"]:
        sparkle(L, kind, x, y)
    return L.rows()


# ---------------------------------------------------------------------------------------------
# The world goal: a big five-pointed star on a pedestal. Unlit it is tarnished brass; touched, it
# lights up gold, throws out rays and a burst of sparkles, and stays lit with a steady glow.

STAR_W, STAR_H = 40, 48
STAR_CX, STAR_CY = 20.0, 17.0
STAR_R, STAR_INNER = 14.0, 6.6
LIGHT = (-0.6, -0.8)              # from the top left


def star_points(r_out, r_in):
    pts = []
    for k in range(10):
        a = math.radians(-90 + 36 * k)
        r = r_out if k % 2 == 0 else r_in
        pts.append((STAR_CX + r * math.cos(a), STAR_CY + r * math.sin(a)))
    return pts


def inside(poly, x, y):
    hit = False
    n = len(poly)
    for i in range(n):
        (x1, y1), (x2, y2) = poly[i], poly[(i + 1) % n]
        if (y1 > y) != (y2 > y) and x < x1 + (y - y1) * (x2 - x1) / (y2 - y1):
            hit = not hit
    return hit


def star(layers, r_out, shades, core=None):
    """A raised star: ten flat facets, each between the centre, a tip and a notch, lit by how far
    its face turns towards the light. shades run brightest to darkest (four of them). core, if
    given, is a hot centre of (radius, letter) pairs, the star shining from inside."""
    pts = star_points(r_out, r_out * STAR_INNER / STAR_R)
    facet_light = []
    for k in range(10):
        (tx, ty), (ux, uy) = pts[k], pts[(k + 1) % 10]
        ex, ey = ux - tx, uy - ty
        nx, ny = ey, -ex                      # perpendicular to the outer edge
        mx, my = (tx + ux) / 2 - STAR_CX, (ty + uy) / 2 - STAR_CY
        if nx * mx + ny * my < 0:
            nx, ny = -nx, -ny
        ln = math.hypot(nx, ny)
        facet_light.append((nx * LIGHT[0] + ny * LIGHT[1]) / ln)
    for y in range(layers.h):
        for x in range(layers.w):
            cx, cy = x + 0.5, y + 0.5
            if not inside(pts, cx, cy):
                continue
            ang = (math.degrees(math.atan2(cy - STAR_CY, cx - STAR_CX)) + 90) % 360
            k = int(ang // 36) % 10
            b = facet_light[k]
            if b > 0.55:
                c = shades[0]
            elif b > 0.0:
                c = shades[1]
            elif b > -0.55:
                c = shades[2]
            else:
                c = shades[3]
            if core:
                d = math.hypot(cx - STAR_CX, cy - STAR_CY)
                for r, cc in sorted(core):
                    if d <= r:
                        c = cc
                        break
            layers.put(layers.body, x, y, c)


def rays(layers, length, start, thick_to=0.0, fade=0):
    """Rays out of the star's centre through its five notches and past its five tips, the notch
    rays the longer. A ray fades from the strongest light (or `fade` steps below it) to the next,
    then breaks into dots: faint see-through light turns grey over a dark sky, dots do not. Up
    to thick_to from the centre it is two pixels wide."""
    for k in range(10):
        a = math.radians(-90 + 36 * k)
        full = length if k % 2 else length * 0.72
        d = start
        last = None
        dots = 0
        while d <= full:
            f = (d - start) / max(1.0, full - start)
            letter = LIGHTS[min(len(LIGHTS) - 1, fade + (0 if f < 0.45 else 1))]
            x = int(math.floor(STAR_CX + d * math.cos(a)))
            y = int(math.floor(STAR_CY + d * math.sin(a)))
            d += 1 / 3.0
            if (x, y) == last:
                continue
            last = (x, y)
            if f > 0.7:
                dots += 1
                if dots % 2 == 0:
                    continue
            shine(layers, x, y, letter)
            if d < thick_to:
                shine(layers, int(math.floor(x + 0.5 + 0.6 * math.sin(a))),
                      int(math.floor(y + 0.5 - 0.6 * math.cos(a))), letter)


def pedestal(layers):
    # Base, shaft and cap, each its own block so the outline separates them.
    base = block(8, 42, 32, 47, "S", "s", "t", "T")
    layers.outline_part(base)
    shaft = {}
    for y in range(33, 42):
        for x in range(12, 28):
            # Fluting: light and shaded grooves, darker towards the right where the light fails.
            col = x - 12
            if col == 0:
                c = "S"
            elif col == 15:
                c = "T"
            elif col % 4 == 3:
                c = "t" if col < 10 else "T"
            elif col >= 11:
                c = "t"
            else:
                c = "s" if col % 4 != 1 else "S"
            shaft[(x, y)] = c
    layers.outline_part(shaft)
    cap = block(9, 29, 31, 33, "g", "h", "i", "j")
    for x in range(10, 30):           # the lit top of the cap
        cap[(x, 29)] = "G" if x < 18 else "g"
    layers.outline_part(cap)
    # Gold trim on the base.
    trim = {(x, 44): ("g" if x < 14 else ("h" if x < 26 else "i")) for x in range(10, 30)}
    for (x, y), c in trim.items():
        layers.put(layers.body, x, y, c)


# Frame by frame: the star's radius (it swells a little at the burst), its colours and hot core,
# its halo, its rays as (length, start, two pixels wide up to, fade) and its sparkles. The burst
# peaks on frames 3 and 4; frame 5 is the star lit and at rest.
DULL = ("d", "e", "f", "F")
GOLD = ("G", "g", "h", "i")
HOT = ("W", "G", "g", "h")
STAR_FRAMES = [
    dict(r=STAR_R, shades=DULL, core=None, aura=[], rays=[],
         sparkles=[("dot", 14, 10)]),
    dict(r=STAR_R, shades=GOLD, core=[(2.2, "G")], aura=[("2", "sparse")], rays=[],
         sparkles=[("small", 30, 6)]),
    dict(r=STAR_R + 0.5, shades=HOT, core=[(2.0, "W"), (3.8, "G")],
         aura=[("1", "solid"), ("3", "sparse")],
         rays=[(18.0, 10.0, 0.0, 1)],
         sparkles=[("small", 5, 6), ("small", 35, 10), ("dot", 20, 0)]),
    dict(r=STAR_R + 1.0, shades=HOT, core=[(3.0, "W"), (5.0, "G")],
         aura=[("1", "solid"), ("2", "checker"), ("3", "sparse")],
         rays=[(24.0, 10.0, 18.0, 0)],
         sparkles=[("big", 4, 4), ("mid", 36, 6), ("small", 2, 24), ("small", 37, 26), ("dot", 20, 0)]),
    dict(r=STAR_R + 0.5, shades=HOT, core=[(2.5, "W"), (4.5, "G")],
         aura=[("1", "solid"), ("1", "checker"), ("2", "sparse")],
         rays=[(28.0, 10.0, 17.0, 0)],
         sparkles=[("big", 35, 4), ("big", 3, 17), ("mid", 6, 3), ("mid", 36, 22), ("small", 27, 1),
                   ("small", 3, 31), ("small", 37, 35), ("dot", 12, 1), ("dot", 1, 9)]),
    dict(r=STAR_R, shades=GOLD, core=[(1.5, "W"), (3.0, "G")],
         aura=[("1", "checker"), ("3", "sparse")],
         rays=[(17.0, 12.0, 0.0, 1)],
         sparkles=[("mid", 5, 5), ("small", 35, 9), ("dot", 36, 27)]),
]


def star_frame(n):
    look = STAR_FRAMES[n]
    L = Layers(STAR_W, STAR_H)
    for length, start, thick_to, fade in look["rays"]:
        rays(L, length, start, thick_to=thick_to, fade=fade)
    star(L, look["r"], look["shades"], core=look["core"])
    body = dict(L.body)
    aura(L, body, look["aura"])
    L.body = {}
    L.outline_part(body)
    pedestal(L)
    for kind, x, y in look["sparkles"]:
        sparkle(L, kind, x, y)
    return L.rows()


# ---------------------------------------------------------------------------------------------

def main():
    out = [
        "# The goals: the flag pole of a plain level and the star at the end of a world.",
        "# Frame 0 until touched, then frames 1-5 once; frame 5 is the finished look.",
        "# Made by tools/art/make_goals.py: edit that and run it again rather than this file.",
        "",
        sprfile.palette_block("goals", PALETTE),
        sprfile.sprite_block(
            "goal", [flag_frame(n) for n in range(6)], size=(FLAG_W, FLAG_H), origin=(FLAG_W // 2, FLAG_H),
            mask=(8, 0, 16, FLAG_H), use="goals base",
            comment="Foot of the pole at the origin; the mask: the pole's whole height, "
                    "as wide as the plinth's top."),
        sprfile.sprite_block(
            "goal_world", [star_frame(n) for n in range(6)], size=(STAR_W, STAR_H), origin=(STAR_W // 2, STAR_H),
            mask=(7, 3, 33, STAR_H), use="goals base",
            comment="Foot of the pedestal at the origin; the mask is the star and the pedestal."),
    ]
    sprfile.write("goals.spr", "\n".join(out))


if __name__ == "__main__":
    main()
