#!/usr/bin/env python3
"""Builds assets/sprites/enemies.spr: the walking enemies, 16x16 at scale 4, origin at the feet.

Every creature has a palette of its own (`en_<kind>`) with the same letters: 1-4 the body from lit
to deep, 5-8 a second material, 9 and 0 accents; `base` gives the outline ink and the eye whites.
A creature is a function that draws one pose on a Figure (figure.py) from shaded shapes (lit from
the top left); each part gets its outline and the whole figure one more at the end, then the eyes
go on.

Poses: standing (1 frame), walking (2 frames, feet swapped), airborne (3 frames: rising, at the top,
falling) and dying (3 frames: knocked over, tumbling, flat; the last is where it rests).

Run it from anywhere: python3 tools/art/make_enemies.py
"""
import sprfile
from figure import Figure, knocked_out

W = H = 16


def feet(c, phase, xs, y=15, ramp="5678"):
    """Two feet, one forward and one back in the walking frames (phase 1 or 2)."""
    a, b = xs
    if phase == 1:
        a, b = a - 1, b + 1
    elif phase == 2:
        a, b = a + 1, b - 1
    c.part(c.box(a - 1, y - 1, a + 1, y + 1, ramp))
    c.part(c.box(b - 1, y - 1, b + 1, y + 1, ramp))


def eye(c, x, y, angry=False):
    c.put(x, y, "w")
    c.put(x + 1, y, "K")
    if angry:
        c.put(x, y - 1, "K")
        c.put(x + 1, y - 1, "K")


def dizzy_eye(c, x, y):
    c.put(x, y, "K")
    c.put(x + 1, y + 1, "K")
    c.put(x + 1, y, "w")
    c.put(x, y + 1, "w")


# --- the creatures: draw(canvas, pose, phase); pose is stand, walk, jump or dead -----------------
# They face right; the game mirrors them.

def chestnut(c, pose, phase):
    lift = -1 if pose == "jump" and phase == 0 else 0
    feet(c, phase if pose == "walk" else 0, (5, 10), 15 + lift)
    c.part(c.ellipse(8, 9 + lift, 6.5, 5.5, "1234"))
    c.part(c.ellipse(8, 4.5 + lift, 2.5, 1.6, "5678"))  # the pale tip of the nut
    c.finish()
    eye(c, 8, 9 + lift, True)
    eye(c, 11, 9 + lift, True)
    c.put(10, 12 + lift, "0")


def golem(c, pose, phase):
    lift = -1 if pose == "jump" and phase == 0 else 0
    feet(c, phase if pose == "walk" else 0, (5, 11), 15 + lift, "1234")
    c.part(c.box(3, 4 + lift, 13, 14 + lift, "1234"))
    c.part(c.box(3, 3 + lift, 13, 5 + lift, "5678"))  # moss on the crown
    arm_y = 7 + lift + (1 if phase == 1 else 0)
    c.part(c.box(12, arm_y, 15, arm_y + 4, "1234"))
    c.finish()
    c.put(8, 8 + lift, "9")
    c.put(10, 8 + lift, "9")
    c.put(9, 11 + lift, "K")


def caveperson(c, pose, phase):
    lift = {0: -1, 1: 0, 2: 0}.get(phase, 0) if pose == "jump" else 0
    feet(c, phase if pose == "walk" else 0, (6, 10), 15 + lift, "1234")
    c.part(c.box(5, 9 + lift, 12, 14 + lift, "5678"))  # fur tunic
    c.part(c.ellipse(8.5, 6 + lift, 3.5, 3.5, "1234"))  # head
    c.part(c.box(5, 2 + lift, 12, 4 + lift, "90" * 2))  # hair
    club_up = pose == "jump" or phase == 1
    if club_up:
        c.part(c.box(12, 3 + lift, 14, 10 + lift, "5678"))
    else:
        c.part(c.box(12, 8 + lift, 15, 11 + lift, "5678"))
    c.finish()
    eye(c, 9, 6 + lift)
    c.put(10, 8 + lift, "K")


def mummy(c, pose, phase):
    feet(c, phase if pose == "walk" else 0, (6, 10), 15, "1234")
    c.part(c.box(5, 4, 12, 14, "1234"))
    c.part(c.ellipse(8.5, 4, 3.5, 3, "1234"))
    arm = 8 + (1 if phase == 1 else 0)
    c.part(c.box(11, arm, 15, arm + 2, "1234"))
    c.finish()
    for y in (5, 8, 11):  # the wraps
        for x in range(5, 12):
            if (x + y) % 3 == 0:
                c.put(x, y, "3")
    c.put(9, 4, "9")
    c.put(10, 4, "K")


def mushroom(c, pose, phase):
    feet(c, phase if pose == "walk" else 0, (6, 10), 15, "5678")
    c.part(c.box(5, 9, 12, 14, "5678"))  # the stem
    c.part(c.ellipse(8.5, 7, 7.5, 4.5, "1234"))  # the cap
    c.finish()
    for x, y in ((4, 6), (8, 4), (12, 6), (10, 8)):
        c.put(x, y, "W")
    eye(c, 8, 11)
    eye(c, 10, 11)


def penguin(c, pose, phase):
    feet(c, phase if pose == "walk" else 0, (6, 10), 15, "9999")
    c.part(c.ellipse(8, 9, 5, 6, "1234"))
    c.part(c.ellipse(9, 10.5, 3, 4, "5678"))  # the belly
    flap = 1 if phase == 1 else 0
    c.part(c.box(3, 8 + flap, 5, 12 + flap, "1234"))
    c.finish()
    eye(c, 9, 6)
    c.part(c.box(12, 7, 14, 8, "9999"))  # the beak
    c.put(14, 7, "K")


def rat(c, pose, phase):
    feet(c, phase if pose == "walk" else 0, (5, 11), 15, "5678")
    c.part(c.ellipse(8, 11.5, 6, 3.5, "1234"))
    tail_y = 11 + (1 if phase == 1 else 0)
    c.part({(0, tail_y - 1): "9", (1, tail_y): "9", (2, tail_y): "9"})
    c.part(c.ellipse(11.5, 7.5, 1.6, 1.6, "5678"))  # the ear
    c.finish()
    eye(c, 12, 10)
    c.put(15, 11, "0")


def boar(c, pose, phase):
    feet(c, phase if pose == "walk" else 0, (4, 11), 15, "1234")
    c.part(c.ellipse(7.5, 10, 7, 4.5, "1234"))
    c.part(c.box(13, 9, 16, 12, "5678"))  # the snout
    for x in range(3, 11, 2):  # the bristles
        c.part({(x, 5): "4"})
    c.finish()
    eye(c, 10, 8, True)
    c.put(13, 12, "W")
    c.put(13, 13, "W")
    c.put(15, 10, "K")


def alien(c, pose, phase):
    lift = -1 if pose == "jump" and phase == 0 else 0
    squash = 1 if pose == "walk" and phase == 1 else 0
    feet(c, phase if pose == "walk" else 0, (5, 11), 15, "5678")
    c.part(c.ellipse(8, 9.5 + lift + squash * 0.5, 6, 5 - squash * 0.5, "1234"))
    c.part({(8, 3 + lift): "4", (8, 2 + lift): "4"})
    c.part(c.ellipse(8.5, 1.5 + lift, 1.2, 1.2, "9999"))  # the antenna's bulb
    c.finish()
    c.part(c.ellipse(9.5, 9 + lift, 2.5, 2.5, {0: "w", 1: "w", 2: "w", 3: "W"}))  # the one big eye
    c.put(10, 9 + lift, "K")
    c.put(11, 9 + lift, "K")


def triceratops(c, pose, phase):
    feet(c, phase if pose == "walk" else 0, (5, 10), 15, "1234")
    c.part(c.ellipse(7, 11, 6, 3.5, "1234"))
    c.part({(0, 11): "3", (1, 11): "3", (1, 12): "4"})  # the tail
    c.part(c.ellipse(11.5, 7, 2.5, 3.5, "5678"))  # the frill
    c.part(c.ellipse(13, 10, 2.5, 2, "1234"))  # the head
    c.part({(15, 8): "W", (14, 7): "W"})  # the horns
    c.finish()
    eye(c, 13, 9)


def frog(c, pose, phase):
    stretch = pose == "jump" and phase == 0
    if stretch:
        c.part(c.box(5, 12, 7, 16, "5678"))
        c.part(c.box(9, 12, 11, 16, "5678"))
        c.part(c.ellipse(8, 7.5, 5, 5, "1234"))
    else:
        c.part(c.ellipse(4, 13.5, 2.5, 2, "5678"))
        c.part(c.ellipse(12, 13.5, 2.5, 2, "5678"))
        c.part(c.ellipse(8, 10, 6.5, 4.5, "1234"))
    top = 3 if stretch else 6
    c.part(c.ellipse(5, top, 2, 2, "1234"))
    c.part(c.ellipse(11, top, 2, 2, "1234"))
    c.finish()
    eye(c, 5, top)
    eye(c, 11, top)
    for x in range(5, 12):
        c.put(x, top + 5 if stretch else 11, "K")
    c.put(8, top + 6 if stretch else 12, "0")


# --- the kinds ---------------------------------------------------------------------------------

# name, creature, palette ramps (body 1-4, second 5-8, accents 9 and 0), mask, which poses exist,
# design numbers of those poses. Each pose list maps a sprite name suffix to (pose, number).
CREATURES = [
    ("snail", chestnut, ["e6a35a", "b8702f", "82461c", "52270f"], ["f6e3b4", "dcc28a", "b89a62", "7e6640"],
     ["d9d9d9", "8a2430"], (2, 4, 14, 16), {"stand": 12, "walk": 13, "dead": 14}),
    ("blue_snail", chestnut, ["9fd0ff", "4f8fe0", "2c5bb0", "18306e"], ["eef6ff", "c2dcf6", "8fb3dc", "5d7ea8"],
     ["d9d9d9", "2a2250"], (2, 4, 14, 16), {"stand": 15, "walk": 16, "dead": 17}),
    ("golem2", golem, ["c9c5bd", "9b958b", "6c665e", "45403b"], ["a6d66a", "6fae3d", "437a25", "275016"],
     ["ffd65a", "000000"], (3, 3, 13, 16), {"stand": 67, "walk": 68, "dead": 66}),
    ("prehistoricman", caveperson, ["ffd2a8", "e8a070", "b8703f", "7a4626"], ["d9a25e", "a8703a", "7a4a22", "4e2c12"],
     ["4a2a1a", "2e1a10"], (5, 2, 12, 16), {"stand": 91, "jump": 92, "walk": 93, "dead": 94}),
    ("prehistoricman2", caveperson, ["f2c094", "d08c5c", "a05e34", "6a3a1e"], ["c8c8c0", "96968c", "66665e", "40403a"],
     ["d4482a", "8e2412"], (5, 2, 12, 16), {"stand": 95, "jump": 96, "walk": 97, "dead": 98}),
    ("mummy", mummy, ["f4ecd0", "d8caa0", "ab9a6c", "766844"], ["f4ecd0", "d8caa0", "ab9a6c", "766844"],
     ["7cf0ff", "000000"], (5, 2, 12, 16), {"stand": 104, "walk": 105, "dead": 106}),
    ("shroom", mushroom, ["ff7b6b", "e23a36", "ad1f2d", "6e1224"], ["fff6dc", "e8d6ae", "c0a878", "86704a"],
     ["ffffff", "000000"], (3, 4, 14, 16), {"walk": 46, "dead": 47}),
    ("shroom2", mushroom, ["d6a0ff", "9a5ae0", "6a34a8", "3e1c6a"], ["e8fff0", "bfe8cc", "8cc0a0", "5a8a6c"],
     ["ffffff", "000000"], (3, 4, 14, 16), {"walk": 49, "dead": 48}),
    ("penguin", penguin, ["6a7fb0", "3e5080", "263458", "141c34"], ["ffffff", "e6ecf4", "b8c4d8", "8090b0"],
     ["ffb24c", "000000"], (4, 3, 13, 16), {"stand": 40, "walk": 42, "dead": 41}),
    ("penguinpink", penguin, ["ffb0d0", "f07aa8", "c04a7e", "7e2a52"], ["ffffff", "fbeaf2", "e6c0d4", "b890a8"],
     ["ffd24c", "000000"], (4, 3, 13, 16), {"stand": 44, "walk": 45, "dead": 43}),
    ("rat", rat, ["b4acc4", "867e9a", "5c5670", "3a3648"], ["ffc0cc", "f0909e", "c0606e", "804050"],
     ["f0909e", "ff6a8a"], (3, 8, 14, 16), {"stand": 74, "walk": 75, "dead": 76}),
    ("boar", boar, ["a8744a", "7c4e2c", "56321a", "34200e"], ["ffc0b0", "e8907c", "b8604e", "7c3a2e"],
     ["ffffff", "000000"], (2, 5, 14, 16), {"stand": 53, "walk": 55, "dead": 54}),
    ("alien", alien, ["b8f28a", "6fcf4a", "3f9a2e", "22601c"], ["d8ffb8", "a8e88a", "70b860", "40803c"],
     ["ffe45a", "000000"], (2, 4, 14, 16), {"stand": 18, "walk": 19, "dead": 20, "jump": 21}),
    ("alienrosa", alien, ["ffc4e4", "f58ac4", "c8559a", "842c62"], ["ffe4f2", "f8bcdc", "d888b4", "9c5880"],
     ["7cf0ff", "000000"], (2, 4, 14, 16), {"stand": 22, "walk": 23, "dead": 24, "jump": 25}),
    ("alienbeige", alien, ["f6e6c4", "dcc294", "ac9260", "72603a"], ["fff6e0", "eedcb4", "c8b084", "8c7854"],
     ["ff7b3c", "000000"], (2, 4, 14, 16), {"stand": 26, "dead": 27, "jump": 28, "walk": 29}),
    ("triceratops", triceratops, ["8ae0c8", "3fb89a", "23806a", "124e40"], ["ffd08a", "f0a04a", "c06c24", "7c4212"],
     ["ffffff", "000000"], (1, 5, 15, 16), {"dead": 81, "stand": 82, "walk": 83}),
    ("piranha", frog, ["c4f06a", "86cc3a", "4e9424", "2a5c14"], ["f8f4a0", "e0d068", "aa9a3e", "6e6222"],
     ["ff6a4a", "c8283a"], (2, 4, 14, 16), {"jump": 30, "dead": 31}),
]

FRAMES = {"stand": [("stand", 0)], "walk": [("walk", 1), ("walk", 2)],
          "jump": [("jump", 0), ("jump", 1), ("jump", 2)]}


def poses(draw, suffix):
    if suffix == "dead":
        return [knocked_out(lambda c: draw(c, "stand", 0), W, H, f) for f in range(3)]
    out = []
    for pose, phase in FRAMES[suffix]:
        c = Figure(W, H)
        draw(c, pose, phase)
        out.append(c.rows())
    return out


def main():
    lines = [
        "# The walking enemies: standing, walking, airborne (rising, top, falling) and dying poses.",
        "# Made by tools/art/make_enemies.py: edit that and run it again rather than this file.",
        "",
    ]
    for name, _, body, second, accents, _, _ in CREATURES:
        entries = [e for letters, ramp in (("1234", body), ("5678", second), ("90", accents))
                   for e in zip(letters, ramp)]
        lines.append(sprfile.palette_block("en_" + name, entries))
    for name, draw, _, _, _, mask, numbers in CREATURES:
        for suffix, number in sorted(numbers.items(), key=lambda kv: kv[1]):
            lines.append(sprfile.sprite_block("%s_%s" % (name, suffix), poses(draw, suffix), origin=(8, 16),
                                              size=(W, H), number=number, mask=mask, use="base en_%s" % name))
    sprfile.write("enemies.spr", "\n".join(lines))


if __name__ == "__main__":
    main()
