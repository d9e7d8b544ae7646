#!/usr/bin/env python3
"""Builds assets/sprites/fireball.spr: the player's fireball and the pet.

The fireball is a small ball of flame, 8x8 at scale 4 with its origin at the centre; four frames
turn its flame tips a quarter round each, so at 0.33 frames per game frame it spins about five
times a second.

The pet is a round winged critter, 16x16 at scale 4 with its origin at its feet (8 16), drawn at
0.6 scale in the game. Its sprites carry the numbers the game gives them: idle 32 (two frames of a
breathing bob), dead 33, jump/run 34 (three frames: rising, gliding, falling, which the game picks
by the vertical speed), attack 35 (eight frames: wind-up, lunge with an open beak and a burst of
sparks, recovery; the game ends the attack on frame 6, so the last frames are only the settle).

Bodies are computed on a grid: a shaded ellipse lit from the top left, wings, belly, eyes and feet,
then a dark outline around everything solid. Palette letters: `base` from 00_palettes.spr and the
`fireball` palette written at the top of the output.

Run it from anywhere: python3 tools/art/make_fireball.py
"""
import math

import sprfile

PALETTE = [
    ("# flame: white-hot core, yellow, orange, red rim", None),
    ("F", "fff8c8"), ("f", "ffe066"), ("o", "ff9a2e"), ("r", "e0441c"), ("R", "8e2212"),
    ("# the pet's fur: lilac in four shades", None),
    ("L", "f0d2ff"), ("l", "c99af0"), ("m", "9a68cc"), ("M", "64408e"),
    ("# belly and wings: cream and sky", None),
    ("C", "fff6e0"), ("c", "eed8b0"),
    ("V", "c8f0ff"), ("v", "86c8ee"), ("u", "4f8cc0"),
    ("# beak and feet", None),
    ("Y", "ffd65a"), ("y", "e39a24"), ("z", "a0601a"),
    ("# sparks of the attack", None),
    ("S", "fffbd0"), ("s", "ffe27a"),
]


class Grid:
    def __init__(self, w, h):
        self.w, self.h = w, h
        self.body = {}
        self.front = {}

    def put(self, x, y, c, layer=None):
        layer = self.body if layer is None else layer
        if 0 <= x < self.w and 0 <= y < self.h:
            layer[(x, y)] = c

    def outline(self):
        ring = {}
        for (x, y) in self.body:
            for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
                p = (x + dx, y + dy)
                if p not in self.body and 0 <= p[0] < self.w and 0 <= p[1] < self.h:
                    ring[p] = "K"
        self.body.update(ring)

    def rows(self):
        out = []
        for y in range(self.h):
            row = ""
            for x in range(self.w):
                row += self.front.get((x, y), self.body.get((x, y), "."))
            out.append(row)
        return out


def shade(nx, ny, shades):
    """A shade of a round surface lit from the top left; nx, ny in [-1, 1]."""
    light = -(nx * 0.6 + ny * 0.8)
    if light > 0.45:
        return shades[0]
    if light > -0.1:
        return shades[1]
    if light > -0.55:
        return shades[2]
    return shades[3]


# --- the fireball ----------------------------------------------------------------------------------

# One look of the ball with its flame tongue trailing to the top left; the frames turn it a
# quarter round each, so the tongue circles the core.
FIREBALL = [
    ".Rr.....",
    "Rror....",
    ".rofor..",
    ".ofFFor.",
    ".ofFFfoR",
    ".rofffr.",
    "..rooR..",
    "...rR...",
]


def fireball_frame(turn):
    rows = FIREBALL
    for _ in range(turn):
        # a quarter turn clockwise
        rows = ["".join(rows[7 - y][x] for y in range(8)) for x in range(8)]
    return rows


# --- the pet ---------------------------------------------------------------------------------------

def pet_frame(bob=0, wing=0, lean=0, eyes="open", beak=False, squash=0, sparks=0):
    """bob: pixels the body sinks; wing: -1 up, 0 level, 1 down; lean: pixels forward (right);
    squash: pixels wider and lower; sparks: size of the burst in front of the beak (0 none)."""
    g = Grid(16, 16)
    cx = 7.5 + lean
    cy = 9.0 + bob + squash * 0.5
    rx, ry = 5.2 + squash * 0.6, 4.8 - squash * 0.5
    # wings behind the body: a feathered fan on each side
    for side in (-1, 1):
        wx = cx + side * (rx + 0.6)
        wy = cy - 1 + wing * 1.6
        for y in range(16):
            for x in range(16):
                dx, dy = (x - wx) * side, y - wy
                if -1.2 <= dx <= 2.4 and abs(dy + dx * 0.5 * -wing) <= 1.6 - dx * 0.25:
                    g.put(x, y, "V" if dy < -0.3 else ("v" if dy < 0.8 else "u"))
    # feet
    for fx in (cx - 2, cx + 1.5):
        fy = int(round(cy + ry + 0.4))
        g.put(int(round(fx)), min(fy, 15), "y")
        g.put(int(round(fx)) + 1, min(fy, 15), "z")
    # the round body with its cream belly
    for y in range(16):
        for x in range(16):
            nx, ny = (x + 0.5 - cx) / rx, (y + 0.5 - cy) / ry
            if nx * nx + ny * ny > 1:
                continue
            c = shade(nx, ny, "Llmm" if ny < 0.7 else "lmmM")
            if ny > 0.05 and abs(nx) < 0.55 - (ny - 0.05) * 0.3:
                c = "C" if nx < 0.1 else "c"
            g.put(x, y, c)
    # a tuft on top
    tx = int(round(cx - 0.5))
    ty = int(round(cy - ry)) - 1
    g.put(tx, ty, "l")
    g.put(tx + 1, ty - 1, "m")
    g.outline()
    # face, looking right
    ex, ey = int(round(cx + 1)), int(round(cy - 1.5))
    if eyes == "open":
        for x in (ex - 1, ex + 2):
            g.put(x, ey, "K", g.front)
            g.put(x, ey - 1, "w", g.front)
    elif eyes == "shut":
        for x in (ex - 1, ex + 2):
            g.put(x, ey, "K", g.front)
            g.put(x + 1, ey, "K", g.front)
    elif eyes == "x":
        for x in (ex - 2, ex + 2):
            for dx, dy in ((-1, -2), (1, -2), (0, -1), (-1, 0), (1, 0)):
                g.put(x + dx, ey + dy, "K", g.front)
    bx, by = ex + 1, ey + 1
    g.put(bx, by, "Y", g.front)
    g.put(bx + 1, by, "y", g.front)
    if beak:
        g.put(bx, by + 1, "K", g.front)
        g.put(bx + 1, by + 1, "y", g.front)
        g.put(bx + 2, by, "y", g.front)
    if sparks:
        sx, sy = min(15, bx + 3), by
        for i in range(8):
            a = i * math.pi / 4
            for r in range(1, sparks + 1):
                x, y = int(round(sx + math.cos(a) * r)), int(round(sy + math.sin(a) * r))
                if i % 2 == 0 or r < sparks:
                    g.put(x, y, "S" if r < sparks else "s", g.front)
        g.put(sx, sy, "S", g.front)
    return g.rows()


def main():
    def sprite(name, number, size, origin, mask, frames):
        return sprfile.sprite_block(name, frames, origin=origin, size=(size, size), number=number, mask=mask,
                                    use="base fireball")

    text = "# Written by tools/art/make_fireball.py; edit the script, not this file.\n\n"
    text += sprfile.palette_block("fireball", PALETTE) + "\n"
    text += sprite("fireball", None, 8, (4, 4), (1, 1, 7, 7), [fireball_frame(t) for t in range(4)])
    pet_mask = (3, 4, 13, 16)
    text += sprite("pet_idle", 32, 16, (8, 16), pet_mask,
                   [pet_frame(bob=0, wing=0), pet_frame(bob=1, wing=1, squash=1)])
    text += sprite("pet_dead", 33, 16, (8, 16), pet_mask, [pet_frame(bob=1, wing=1, eyes="x", squash=1)])
    text += sprite("pet_jump", 34, 16, (8, 16), pet_mask,
                   [pet_frame(bob=-1, wing=1), pet_frame(wing=0), pet_frame(bob=-1, wing=-1)])
    attack = [
        pet_frame(bob=1, wing=-1, lean=-1, squash=1, eyes="shut"),
        pet_frame(bob=1, wing=-1, lean=-1, squash=2, eyes="shut"),
        pet_frame(wing=1, lean=1, beak=True, sparks=1),
        pet_frame(wing=1, lean=2, beak=True, sparks=2),
        pet_frame(wing=0, lean=2, beak=True, sparks=3),
        pet_frame(wing=-1, lean=1, beak=True, sparks=2),
        pet_frame(wing=0, lean=0, sparks=1),
        pet_frame(wing=0, lean=0),
    ]
    text += sprite("pet_attack", 35, 16, (8, 16), pet_mask, attack)
    sprfile.write("fireball.spr", text)


if __name__ == "__main__":
    main()
