#!/usr/bin/env python3
"""Builds assets/sprites/pickups.spr: the items that come out of blocks (the glowing acorn that makes
the player big, the ember bloom that gives fireballs, the heart of an extra life, the star), the
burst they leave, the spring, the hazards (lava, lasers and their switch, the bee's thorn), the
moving platforms with their turnaround marker, and the tomb and torch decorations.

Every part is a set of pixels shaded by where it faces: pixels open to the upper left take the light
shade, those open to the lower right the shadow, and the corner furthest from the light the deep
shade; then each part gets a dark outline over what lies around it, and the sprite one outline
around everything. Glows are drawn behind, without outline. Items are 16x16 at scale 4 with the
origin at the top left, as the blocks that release them place them there.

Run it from anywhere: python3 tools/art/make_pickups.py
"""
import math

import sprfile

# Colour ramps, light to deep. Letters are the palette's own; `base` gives K (outline) and w, W.
RAMPS = {
    "acorn_cap": ("A", "a", "b", "B"),
    "acorn_nut": ("C", "c", "d", "D"),
    "leaf":      ("E", "e", "f", "F"),
    "ember":     ("G", "g", "h", "H"),
    "flame":     ("I", "i", "j", "J"),
    "heart":     ("L", "l", "m", "M"),
    "gold":      ("N", "n", "o", "O"),
    "steel":     ("P", "p", "q", "Q"),
    "wood":      ("R", "r", "s", "S"),
    "lava":      ("T", "t", "u", "U"),
    "beam":      ("V", "v", "x", "X"),
    "redbeam":   ("Y", "y", "z", "Z"),
    "stone":     ("1", "2", "3", "4"),
    "thorn":     ("5", "6", "7", "8"),
}
PALETTE = [
    ("# the acorn: cap and nut", None),
    ("A", "d9b27a"), ("a", "a8773f"), ("b", "7a4f26"), ("B", "4e2f17"),
    ("C", "ffe39a"), ("c", "f4b54a"), ("d", "c97d25"), ("D", "874a17"),
    ("# leaves and stems", None),
    ("E", "b8f28a"), ("e", "6fcf4a"), ("f", "3a9a35"), ("F", "1f5e2c"),
    ("# the ember bloom: petals and its flame heart", None),
    ("G", "ffb36b"), ("g", "ff7a2e"), ("h", "d9441c"), ("H", "8f2316"),
    ("I", "fffbd0"), ("i", "ffe45c"), ("j", "ffb020"), ("J", "e07a10"),
    ("# the heart", None),
    ("L", "ffb0c8"), ("l", "ff5f8f"), ("m", "d62d63"), ("M", "86173d"),
    ("# gold of the star and the springs' caps", None),
    ("N", "fff4b8"), ("n", "ffd65a"), ("o", "efb631"), ("O", "a8691a"),
    ("# steel", None),
    ("P", "eef2fa"), ("p", "b5bfd3"), ("q", "7b86a3"), ("Q", "4a5270"),
    ("# wood of the platforms", None),
    ("R", "e6b27a"), ("r", "b97a45"), ("s", "8a522b"), ("S", "5a3219"),
    ("# lava", None),
    ("T", "fff07a"), ("t", "ffa630"), ("u", "e8461c"), ("U", "9a1f12"),
    ("# the blue laser and the red one", None),
    ("V", "f0fdff"), ("v", "8ef0ff"), ("x", "38b8ff"), ("X", "1a64c8"),
    ("Y", "fff0f0"), ("y", "ff8a8a"), ("z", "ff2f3f"), ("Z", "a80f2a"),
    ("# grave stone", None),
    ("1", "c9ccd6"), ("2", "9a9eae"), ("3", "6d7184"), ("4", "474a5c"),
    ("# the bee's thorn", None),
    ("5", "e9d8ff"), ("6", "b08ae0"), ("7", "7650b0"), ("8", "462a72"),
    ("# light: see-through glows", None),
    ("9", "fff6c0b0"), ("0", "ffe88a60"), ("+", "ff8a3c70"), ("-", "8ef0ff60"), ("*", "ff5f5f60"),
]


class Pic:
    def __init__(self, w=16, h=16):
        self.w, self.h = w, h
        self.back = {}
        self.body = {}
        self.front = {}

    def inside(self, x, y):
        return 0 <= x < self.w and 0 <= y < self.h

    def glow(self, pixels, c):
        for p in pixels:
            if self.inside(*p):
                self.back[p] = c

    def part(self, pixels, ramp, outline=True, flat=None):
        """Shades a part by its facing and lays it over the body with its own outline."""
        light, base, shadow, deep = RAMPS[ramp]
        out = {}
        for (x, y) in pixels:
            c = base
            if (x - 1, y) not in pixels or (x, y - 1) not in pixels:
                c = light
            if (x + 1, y) not in pixels or (x, y + 1) not in pixels:
                c = shadow
            if (x + 1, y + 1) not in pixels and (x, y + 1) not in pixels and (x + 1, y) not in pixels:
                c = deep
            out[(x, y)] = flat if flat else c
        if outline:
            for (x, y) in pixels:
                for n in ((x + 1, y), (x - 1, y), (x, y + 1), (x, y - 1)):
                    if n not in pixels and self.inside(*n):
                        self.body[n] = "K"
        for p, c in out.items():
            if self.inside(*p):
                self.body[p] = c

    def paint(self, pixels, c, layer=None):
        """Detail drawn straight over the body (highlights, seams, eyes)."""
        layer = self.body if layer is None else layer
        for p in pixels:
            if self.inside(*p):
                layer[p] = c

    def rows(self):
        out = [["."] * self.w for _ in range(self.h)]
        for layer in (self.back, self.body):
            for (x, y), c in layer.items():
                out[y][x] = c
        # One outline around the whole, where a part's own outline did not already give one.
        for y in range(self.h):
            for x in range(self.w):
                if out[y][x] in ".0123456789+-*" and (x, y) not in self.body:
                    for nx, ny in ((x + 1, y), (x - 1, y), (x, y + 1), (x, y - 1)):
                        if self.inside(nx, ny) and (nx, ny) in self.body and self.body[(nx, ny)] != "K":
                            if (x, y) not in self.back:
                                out[y][x] = "K"
                            break
        for (x, y), c in self.front.items():
            out[y][x] = c
        return ["".join(r) for r in out]


# --- shapes -------------------------------------------------------------------------------------

def ellipse(cx, cy, rx, ry):
    return {(x, y) for y in range(int(cy - ry) - 1, int(cy + ry) + 2) for x in range(int(cx - rx) - 1, int(cx + rx) + 2)
            if ((x + 0.5 - cx) / rx) ** 2 + ((y + 0.5 - cy) / ry) ** 2 <= 1}


def rect(x0, y0, x1, y1):
    """Half-open box."""
    return {(x, y) for y in range(y0, y1) for x in range(x0, x1)}


def polygon(pts):
    xs = [p[0] for p in pts]
    ys = [p[1] for p in pts]
    out = set()
    for y in range(int(min(ys)) - 1, int(max(ys)) + 2):
        for x in range(int(min(xs)) - 1, int(max(xs)) + 2):
            px, py = x + 0.5, y + 0.5
            inside = False
            j = len(pts) - 1
            for i in range(len(pts)):
                xi, yi = pts[i]
                xj, yj = pts[j]
                if (yi > py) != (yj > py) and px < (xj - xi) * (py - yi) / (yj - yi) + xi:
                    inside = not inside
                j = i
            if inside:
                out.add((x, y))
    return out


def star_points(cx, cy, r_out, r_in, n=5, turn=0.0):
    pts = []
    for k in range(n * 2):
        r = r_out if k % 2 == 0 else r_in
        a = math.radians(-90 + turn + k * 180 / n)
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


# --- the items -----------------------------------------------------------------------------------

def acorn(phase):
    """The growth item: a plump acorn whose glow breathes (four frames at 0.3)."""
    p = Pic()
    g = [5.0, 6.0, 6.8, 6.0][phase]
    p.glow(ellipse(8, 9, g + 1.2, g + 1.2), "0")
    p.glow(ellipse(8, 9, g, g), "9")
    nut = ellipse(8, 10, 4.6, 4.4) | polygon([(5, 12), (11, 12), (8, 15.4)])
    p.part(nut, "acorn_nut")
    cap = ellipse(8, 6.4, 5.6, 2.8)
    p.part(cap, "acorn_cap")
    p.paint({(5, 6), (7, 5), (9, 6), (11, 6), (6, 7), (10, 7)}, "b")  # the cap's scales
    p.part(rect(7, 1, 9, 4), "leaf")
    p.part({(9, 2), (10, 2), (10, 1), (11, 1)}, "leaf")
    p.paint({(5, 10), (5, 11), (6, 10)}, "C")  # the glint, low on the lit side
    return p.rows()


def ember_bloom(phase):
    """The fireball item: a bloom of ember petals round a flame heart, on a leafy stem; the heart
    flickers over three frames."""
    p = Pic()
    p.glow(ellipse(8, 6, 7, 6), "+")
    p.part(rect(7, 9, 9, 15), "leaf")
    p.part(polygon([(8, 12), (3, 10), (2, 12), (5, 13.5)]), "leaf")
    p.part(polygon([(8, 13), (13, 11), (14, 13), (11, 14.5)]), "leaf")
    for k in range(6):
        a = math.radians(k * 60 + 30)
        p.part(ellipse(8 + 3.6 * math.cos(a), 6 + 3.2 * math.sin(a), 2.2, 2.2), "ember")
    p.part(ellipse(8, 6, 2.6, 2.6), "flame")
    tip = [(8, 1), (7, 2), (9, 1)][phase]
    p.part({tip, (tip[0], tip[1] + 1), (8, 3)}, "flame", outline=False)
    p.paint({(7, 5)}, "I")
    return p.rows()


def heart():
    """The extra life: a round heart with a stitched ribbon of gold across it."""
    p = Pic()
    shape = ellipse(5.3, 6, 3.6, 3.6) | ellipse(10.7, 6, 3.6, 3.6) | polygon([(1.9, 7), (14.1, 7), (8, 14.5)])
    p.part(shape, "heart")
    p.paint({(x, 8) for x in range(3, 13)} | {(x, 9) for x in range(4, 12)}, "o")
    p.paint({(x, 8) for x in range(4, 12, 2)}, "n")
    p.paint({(4, 4), (4, 5), (5, 4)}, "W")
    return p.rows()


def star():
    """The star: five rounded points round a face-less swirl, so it reads as light, not as a friend."""
    p = Pic()
    p.glow(ellipse(8, 8.4, 7.6, 7.6), "0")
    p.part(polygon(star_points(8, 8.6, 7.6, 3.4)), "gold")
    p.paint({(7, 6), (8, 6), (9, 7), (9, 8), (8, 9), (7, 9), (6, 8)}, "o")
    p.paint({(8, 8)}, "N")
    p.paint({(5, 5), (6, 4)}, "W")
    return p.rows()


def burst(frame):
    """What a collected item turns into: a ring of sparks that opens and fades (five frames)."""
    p = Pic()
    r = 1.5 + frame * 1.4
    if frame < 3:
        p.glow(ellipse(8, 8, r + 0.8, r + 0.8), "9" if frame < 2 else "0")
    for k in range(8):
        a = math.radians(k * 45 + frame * 10)
        x, y = 8 + r * math.cos(a), 8 + r * math.sin(a)
        c = "N" if k % 2 else "L"
        if frame < 4:
            p.paint({(int(x), int(y))}, c)
            if frame < 2:
                p.paint({(int(x) + 1, int(y)), (int(x), int(y) + 1)}, "n" if k % 2 else "l")
        else:
            p.paint({(int(x), int(y))}, "0", layer=p.front)
    return p.rows()


# --- the spring ----------------------------------------------------------------------------------

def spring(frame):
    """Frame 0 at rest; the player's bounce plays 1 (squashed), 2 (shot out), 3 (settling)."""
    p = Pic()
    top = [6, 10, 1, 4][frame]
    p.part(rect(1, 13, 15, 16), "steel")
    # The coil as one part, its turns shaded light and dark in turn so it reads as wire.
    coil = rect(4, top + 3, 12, 13)
    p.part(coil, "steel")
    for y in range(top + 3, 13):
        p.paint({(x, y) for x in range(4, 12)}, "P" if (y - top) % 2 == 0 else "Q")
    p.part(rect(2, top, 14, top + 3), "heart")
    p.paint({(x, top) for x in range(3, 13)}, "L")
    return p.rows()


# --- hazards -------------------------------------------------------------------------------------

def lava():
    """Instant death: a tile of lava with a crust of glowing spikes on top."""
    p = Pic()
    p.part(rect(0, 9, 16, 16), "lava")
    for x0 in range(0, 16, 4):
        p.part(polygon([(x0, 10), (x0 + 2, 2.5), (x0 + 4, 10)]), "lava")
    p.paint({(3, 12), (4, 12), (10, 13), (11, 13), (12, 13), (7, 14)}, "T")
    p.paint({(6, 11), (13, 11), (1, 14)}, "U")
    return p.rows()


def laser(frame, ramp, halo):
    """A vertical beam between two emitters, its core shimmering over three frames; tiles stack."""
    p = Pic()
    p.glow(rect(3, 0, 13, 16), halo)
    light, base, shadow, deep = RAMPS[ramp]
    for y in range(16):
        wob = (y + frame * 2) % 6
        core = {(7, y), (8, y)}
        p.paint({(6, y), (9, y)}, base if wob < 3 else shadow)
        p.paint(core, light)
        if wob == 0:
            p.paint({(5, y), (10, y)}, shadow)
    return p.rows()


def laser_switch(on):
    """The switch on the floor: a red button that, pressed, sinks and lights green."""
    p = Pic()
    p.part(rect(1, 12, 15, 16), "steel")
    p.part(rect(3, 10 if on else 7, 13, 12), "leaf" if on else "heart")
    if not on:
        p.paint({(x, 7) for x in range(4, 12)}, "L")
    return p.rows()


def thorn(frame):
    """The bee's spike: a violet thorn that unfolds its barbs as it drops (three frames, kept open)."""
    p = Pic()
    p.part(polygon([(5, 0.5), (11, 0.5), (8, 15.5)]), "thorn")
    spread = [0, 1.5, 3][frame]
    if spread:
        p.part(polygon([(6, 3), (6 - spread, 3 + spread), (7, 7)]), "thorn")
        p.part(polygon([(10, 3), (10 + spread, 3 + spread), (9, 7)]), "thorn")
    p.paint({(6, 1), (7, 2)}, "5")
    return p.rows()


# --- moving parts --------------------------------------------------------------------------------

def platform(vertical):
    """A wooden plank three tiles long on a steel frame, with arrows telling which way it travels."""
    p = Pic(48, 12)
    p.part(rect(1, 1, 47, 8), "wood")
    for x in (12, 24, 36):
        p.paint({(x, y) for y in range(2, 7)}, "S")
    p.part(rect(2, 8, 46, 11), "steel")
    for x in (4, 43):
        p.paint({(x, 9)}, "P")
    if vertical:
        arrow = {(24, 2), (23, 3), (24, 3), (25, 3), (24, 4), (24, 5), (23, 5), (25, 5), (24, 6)}
        p.paint(arrow, "N")
    else:
        p.paint({(5, 4), (6, 3), (6, 4), (6, 5), (7, 4)}, "N")
        p.paint({(42, 4), (41, 3), (41, 4), (41, 5), (40, 4)}, "N")
    return p.rows()


def marker():
    """The turnaround marker (never drawn in play): a post with a bent arrow, for the level editor."""
    p = Pic()
    p.part(rect(7, 2, 9, 16), "steel")
    p.part(polygon([(2, 4), (14, 4), (14, 8), (2, 8)]), "gold")
    p.paint({(4, 6), (5, 5), (5, 6), (5, 7), (6, 6), (7, 6), (8, 6), (9, 6), (10, 6), (11, 6)}, "O")
    return p.rows()


# --- decorations ---------------------------------------------------------------------------------

def tomb():
    p = Pic()
    p.part(ellipse(8, 6, 5, 5) | rect(3, 6, 13, 15), "stone")
    p.part(rect(1, 14, 15, 16), "leaf")
    p.paint({(8, y) for y in range(4, 11)} | {(x, 6) for x in range(6, 11)}, "3")
    return p.rows()


def torch(frame):
    """A wall torch: iron cup on a handle, its flame licking over four frames at 0.2."""
    p = Pic()
    p.glow(ellipse(8, 5, 6, 5.5), "0")
    p.part(rect(7, 9, 9, 16), "wood")
    p.part(polygon([(4, 7), (12, 7), (10, 10), (6, 10)]), "steel")
    lean = [0, 1, 0, -1][frame]
    p.part(polygon([(5, 7), (11, 7), (8 + lean, 0.5 + abs(lean))]) | ellipse(8, 6, 2.8, 1.6), "flame")
    p.paint({(8, 5), (8 + lean, 3)}, "I")
    return p.rows()


# --- output --------------------------------------------------------------------------------------

def main():
    def sprite(name, frames, size=(16, 16), origin=(0, 0), mask=None, note=""):
        return sprfile.sprite_block(name, frames, origin=origin, size=size, mask=mask, use="base pickups",
                                    comment=note)

    out = ["# Generated by tools/art/make_pickups.py; edit the script and run it again rather than this file.", "",
           sprfile.palette_block("pickups", PALETTE)]
    out.append(sprite("powerup_hd", [acorn(i) for i in range(4)], mask=(2, 2, 14, 16)))
    out.append(sprite("powerup_shoot", [ember_bloom(i) for i in range(3)], mask=(2, 1, 14, 16)))
    out.append(sprite("life_up", [heart()], mask=(1, 2, 15, 15)))
    out.append(sprite("star", [star()], mask=(1, 1, 15, 15)))
    out.append(sprite("candy_explosion", [burst(i) for i in range(5)]))
    out.append(sprite("spring", [spring(i) for i in range(4)], mask=(1, 6, 15, 16),
                      note="frame 0 at rest; the bounce plays the rest once"))
    out.append(sprite("instadeath", [lava()], mask=(0, 4, 16, 16)))
    out.append(sprite("laser", [laser(i, "beam", "-") for i in range(3)], mask=(5, 0, 11, 16)))
    out.append(sprite("laser_crash", [laser(0, "redbeam", "*")], mask=(5, 0, 11, 16)))
    out.append(sprite("deactivate_laser", [laser_switch(False), laser_switch(True)], mask=(1, 7, 15, 16),
                      note="frame 0 armed, frame 1 pressed"))
    out.append(sprite("spike", [thorn(i) for i in range(3)], origin=(8, 0), mask=(5, 0, 11, 16)))
    out.append(sprite("movingh", [platform(False)], size=(48, 12), mask=(0, 0, 48, 12)))
    out.append(sprite("movingv", [platform(True)], size=(48, 12), mask=(0, 0, 48, 12)))
    out.append(sprite("turnaround", [marker()], mask=(0, 0, 16, 16)))
    out.append(sprite("tomb", [tomb()]))
    out.append(sprite("torch", [torch(i) for i in range(4)]))
    sprfile.write("pickups.spr", "\n".join(out))


if __name__ == "__main__":
    main()
