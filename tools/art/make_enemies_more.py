#!/usr/bin/env python3
"""Builds assets/sprites/enemies_more.spr: the attacking, shell and flying enemies, the pop-up
enemies and throwers, everything they throw, and the chimney.

Drawn like the walking enemies (make_enemies.py), with the shapes of figure.py: scale 4, origin at
the feet, a palette of its own per creature (`en_<kind>`: 1-4 the body from lit to deep, 5-8 a
second material, a-d a third, 9 and 0 accents; `base` gives the outline ink and the eye whites),
parts built from shaded shapes lit from the top left, each with its own outline, and the whole
figure outlined once more at the end. The creatures face right; the game mirrors them.

The frame counts are part of the behaviour: an attack form lasts as long as its animation
(frames / animation speed), the plant's hide rests on frame 7, the snowman lets go of its snowball
on frame 8 and is back to idle on frame 9, the miner lets go on frame 3 and is back on frame 5, and
the mole's rock leaves on frame 5. A dying pose has three frames and rests on the last.

Run it from anywhere: python3 tools/art/make_enemies_more.py
"""
import math

import sprfile
from figure import Figure, knocked_out


def eye(c, x, y, angry=False, white="w"):
    c.put(x, y, white)
    c.put(x + 1, y, "K")
    if angry:
        c.put(x - 1, y - 1, "K")
        c.put(x, y - 1, "K")


def frames_of(draw, w, h, poses):
    out = []
    for p in poses:
        c = Figure(w, h)
        draw(c, *p) if isinstance(p, tuple) else draw(c, p)
        out.append(c.rows())
    return out


def walk_bob(t):
    """Foot phase for a four-frame walk: -1, 0, 1, 0 and the body's bob with it."""
    return [(-1, 0), (0, -1), (1, 0), (0, -1)][t % 4]


# --- golem: a hulking boulder giant with crystals on its back (the caves) ---------------------

def golem(c, pose="stand", t=0):
    o = 4  # headroom for the fists raised over the head
    step, bob = walk_bob(t) if pose == "walk" else (0, 0)
    back, front = (4 - step, 18 + bob), (19 + step, 18 + bob)
    if pose == "attack":
        # both fists go up over the head, come down on the ground in front, and swing back
        back, front = [((4, 17), (19, 17)), ((6, 8), (17, 8)), ((9, 0), (15, -1)), ((9, -1), (15, -2)),
                       ((17, 10), (20, 9)), ((19, 19), (21, 19)), ((15, 19), (20, 19)), ((6, 18), (19, 18))][t]
        bob = [0, -1, -1, -1, 1, 2, 1, 0][t]
    raised = back[1] < 12
    c.part(c.box(6 - step, 19 + o + bob, 11 - step, 24 + o, "2344"))
    c.part(c.box(13 + step, 19 + o + bob, 18 + step, 24 + o, "1234"))
    if not raised:
        c.part(c.capsule(7, 11 + o + bob, back[0] + 1, back[1] + o, 2.2, "2344"))
        c.part(c.box(back[0] - 2, back[1] - 2 + o, back[0] + 3, back[1] + 3 + o, "2344"))
    c.part(c.ellipse(12, 13.5 + o + bob, 8, 7, "1234"))
    for pts in ([(3, 10), (4.5, 3.5), (7.5, 8)], [(6.5, 7), (9, 1.5), (11, 6.5)]):  # crystals on the back
        c.part(c.poly([(x, y + o + bob) for x, y in pts], "aabc"))
    c.part(c.box(12, 4 + o + bob, 19, 10 + o + bob, "1234"))  # the head, a block set into the shoulders
    c.flat(c.box(13, 6 + o + bob, 19, 8 + o + bob, "4444"))  # the shadow of the brow
    if raised:
        c.part(c.capsule(8, 9 + o + bob, back[0] + 1, back[1] + 2 + o, 2.2, "2344"))
        c.part(c.box(back[0] - 2, back[1] - 2 + o, back[0] + 3, back[1] + 3 + o, "2344"))
    c.part(c.capsule(16, 11 + o + bob, front[0], front[1] + o, 2.4, "1234"))
    c.part(c.box(front[0] - 2, front[1] - 2 + o, front[0] + 4, front[1] + 3 + o, "1234"))  # the fist
    c.finish()
    for x, y in ((9, 16), (12, 19), (7, 13), (5, 17)):  # cracks in the stone
        c.put(x, y + o + bob, "4")
    for x in (15, 18):  # eyes glowing under the brow
        c.put(x, 7 + o + bob, "0")
    if pose == "attack" and t in (5, 6):  # dust where the fists hit
        for x, y in ((23, 22), (23, 19), (14, 23), (22, 24)):
            c.put(x, y + o, "6")


# --- beetle: a horned scarab with a gold-rimmed shell (the desert) ---------------------------

def beetle(c, pose="stand", t=0):
    phase = t % 4 if pose == "walk" else 0
    # the attack: draws back, lunges with the horn tossing up, and settles
    ox = [0, -1, -1, -1, 1, 2, 3, 3, 2, 1, 0, 0][t] if pose == "attack" else 0
    toss = [0, 0, 0, 0, 1, 2, 3, 3, 2, 1, 0, 0][t] if pose == "attack" else 0
    for i, lx in enumerate((5, 10, 15)):  # legs, alternating
        k = ((phase + i) % 2) * 2 - 1 if pose == "walk" else 0
        c.part(c.capsule(lx + ox, 10, lx + ox + k, 15.2, 0.9, "bbcd"))
    c.part(c.ellipse(10 + ox, 8, 8.5, 4.8, "1234"))
    c.flat(c.box(2 + ox, 9, 19 + ox, 10, "5555"))  # the gold rim of the wing cases
    c.flat(c.box(10 + ox, 4, 11 + ox, 9, "3333"))  # the seam between them
    hx, hy = 19 + ox, 10 - toss * 0.5
    c.part(c.ellipse(hx, hy, 3, 2.6, "bbcd"))  # head
    c.part(c.poly([(hx - 1, hy - 1.5), (hx + 1.5, hy - 1), (hx + 4.5, hy - 6 - toss), (hx + 3, hy - 6.5 - toss)],
                  "5678"))  # the horn
    c.part(c.box(hx + 2, hy + 1, hx + 5, hy + 2, "6677"))  # mandibles
    c.finish()
    for x, y in ((6, 5), (7, 4), (13, 5)):
        c.put(x + ox, y, "W")
    eye(c, int(hx), int(round(hy)) - 1)


# --- kong: a dark ape that walks on its knuckles (the green hills) ----------------------------

def kong(c, pose="walk", t=0):
    step, bob = walk_bob(t) if pose == "walk" else (0, 0)
    up = 0
    back, front = (7 - step, 22), (18 + step, 22)
    if pose == "attack":
        # rears up, beats its chest with both fists, then pounds the ground in front
        up = [1, 3, 4, 4, 4, 4, 1, 0][t]
        back, front = [((8, 20), (17, 20)), ((9, 12), (16, 13)), ((11, 14), (14, 12)), ((10, 12), (15, 14)),
                       ((11, 14), (14, 12)), ((9, 4), (17, 4)), ((16, 22), (20, 22)), ((8, 22), (18, 22))][t]
    y = bob - up
    c.part(c.box(7 - step, 17 + bob, 10 - step, 24, "2344"))
    c.part(c.box(12 + step, 17 + bob, 15 + step, 24, "1234"))
    c.part(c.capsule(8, 12 + y, back[0], back[1], 2, "2344"))
    c.part(c.ellipse(back[0] + 0.5, back[1], 2.2, 2, "6788"))
    c.part(c.ellipse(11, 14.5 + y, 7, 6, "1234"))
    c.part(c.ellipse(13, 15 + y, 3.5, 3.5, "5678"))  # the bare chest
    c.part(c.capsule(14, 13 + y, front[0], front[1], 2.2, "1234"))
    c.part(c.ellipse(front[0] + 0.5, front[1], 2.4, 2.1, "5678"))
    c.part(c.ellipse(15, 7.5 + y, 4.5, 4.5, "1234"))  # head, with a crest of fur
    c.part(c.ellipse(16.5, 9 + y, 3.6, 3.2, "5677"))  # the bare face
    c.finish()
    ey = int(round(8 + y))
    for x in range(14, 20):  # the heavy brow
        c.put(x, ey - 1, "3")
    eye(c, 15, ey)
    eye(c, 18, ey)
    c.put(17, ey + 1, "8")  # nostrils and mouth
    c.put(18, ey + 1, "8")
    for x in range(15, 19):
        c.put(x, ey + 3, "K" if pose == "attack" and 1 <= t <= 5 else "8")
    if pose == "attack" and t in (6, 7):
        for x, y2 in ((22, 23), (23, 21), (14, 23)):
            c.put(x, y2, "9")


# --- yeti: a tall shaggy snow beast with a blue face and horns (the snow) ----------------------

def yeti(c, pose="stand", t=0):
    step, bob = walk_bob(t) if pose == "walk" else (0, 0)
    hand_f, hand_b = (18 + step, 17 + bob), (4 - step, 17 + bob)
    roar = False
    if pose == "attack":
        # arms up with a roar, then a double swipe in front
        hand_f = [(18, 15), (19, 8), (18, 3), (18, 3), (22, 10), (22, 16), (20, 17), (18, 17)][t]
        hand_b = [(4, 15), (4, 8), (5, 3), (5, 3), (15, 9), (19, 15), (10, 17), (4, 17)][t]
        roar = t in (2, 3, 4)
    c.part(c.capsule(7, 11 + bob, hand_b[0], hand_b[1], 2, "2344"))
    c.part(c.box(6 - step, 20 + bob, 11 - step, 26, "2344"))
    c.part(c.box(12 + step, 20 + bob, 17 + step, 26, "1234"))
    c.part(c.box(5 - step, 24, 11 - step, 26, "5678"))  # big pale-blue feet
    c.part(c.box(12 + step, 24, 18 + step, 26, "5678"))
    c.part(c.ellipse(11.5, 14.5 + bob, 7, 8, "1234"))
    c.part(c.ellipse(12, 6 + bob, 5, 4.5, "1234"))
    c.part(c.ellipse(13.5, 7 + bob, 3.3, 2.8, "5678"))  # the face
    c.part(c.poly([(8, 4 + bob), (6, 0.5 + bob), (10, 3 + bob)], "aabc"))  # horns
    c.part(c.poly([(15, 3 + bob), (17.5, 0 + bob), (17, 4 + bob)], "aabc"))
    c.part(c.capsule(15, 11 + bob, hand_f[0], hand_f[1], 2.2, "1234"))
    c.part(c.ellipse(hand_f[0] + 0.5, hand_f[1] + 0.5, 2.3, 2.2, "1234"))
    c.finish()
    for x, y in ((7, 12), (9, 17), (14, 19), (6, 16), (12, 21)):  # shaggy tufts
        c.put(x, y + bob, "3")
    eye(c, 12, 6 + bob, angry=True)
    eye(c, 15, 6 + bob, angry=True)
    if roar:
        c.put(13, 9 + bob, "K")
        c.put(14, 9 + bob, "0")
        c.put(15, 9 + bob, "K")
    else:
        c.put(14, 9 + bob, "K")


# --- scorpion: sand-red, pincers forward and the sting curled over its back (the desert) -------

def scorpion(c, pose="stand", t=0):
    phase = t % 4 if pose == "walk" else 0
    # the sting's joints from the rump: resting curl, and the strike over the head
    rest = [(6, 11), (3, 8), (3, 4), (6, 2), (9, 3)]
    strike = [(6, 11), (4, 6), (8, 1), (14, 1), (19, 4)]
    k = [0, 0.2, 0.4, 0.7, 1, 1, 1, 1, 0.8, 0.6, 0.3, 0][t] if pose == "attack" else 0
    joints = [(a[0] + (b[0] - a[0]) * k, a[1] + (b[1] - a[1]) * k) for a, b in zip(rest, strike)]
    for i, lx in enumerate((7, 10, 13, 16)):
        d = ((phase + i) % 2) * 2 - 1 if pose == "walk" else 0
        c.part(c.capsule(lx, 12, lx + d - 1, 15.2, 0.8, "3444"))
    for (ax, ay), (bx, by) in zip(joints, joints[1:]):
        c.part(c.capsule(ax, ay, bx, by, 1.5, "1234"))
    sx, sy = joints[-1]
    c.part(c.poly([(sx - 1, sy - 1), (sx + 2.5, sy + 0.5), (sx, sy + 2.5)], "9900"))
    snap = pose == "attack" and t in (5, 6, 7)
    c.part(c.ellipse(12, 11.5, 6.5, 2.8, "1234"))
    c.part(c.capsule(16, 11, 20, 9, 1.1, "1234"))  # the arm to the pincer
    c.part(c.ellipse(21.5, 8.5, 2, 1.6 if snap else 2, "1234"))
    c.put(23, 8, "." if snap else "K")
    c.finish()
    for x in (9, 12, 15):
        c.put(x, 10, "3")
    eye(c, 17, 10)


# --- t-rex: a big head full of teeth, tiny arms and a long tail (the prehistoric world) --------

def t_rex(c, pose="stand", t=0):
    step, bob = walk_bob(t) if pose == "walk" else (0, 0)
    jaw = 0
    dip = 0
    if pose == "attack":
        dip = [0, 1, 2, 3, 4, 4, 2, 0][t]
        jaw = [0, 1, 2, 3, 3, 0, 0, 0][t]
    c.part(c.poly([(1, 13 + bob), (8, 11 + bob), (12, 17 + bob), (5, 16 + bob)], "2344"))  # tail
    c.part(c.capsule(12 - step, 18 + bob, 11 - step * 2, 27, 1.6, "2344"))  # back leg
    c.part(c.box(10 - step * 2, 26, 14 - step * 2, 28, "2344"))
    c.part(c.ellipse(14, 15 + bob, 7, 5.5, "1234"))
    c.part(c.ellipse(15, 17 + bob, 4, 3, "5678"))  # pale belly
    c.part(c.capsule(16 + step, 18 + bob, 17 + step * 2, 27, 1.8, "1234"))
    c.part(c.box(16 + step * 2, 26, 21 + step * 2, 28, "1234"))
    hx, hy = 22, 7 + bob + dip
    c.part(c.capsule(18, 12 + bob, hx - 1, hy + 2, 2.6, "1234"))  # neck
    c.part(c.box(hx - 4, hy + 3 + jaw, hx + 9, hy + 5 + jaw, "1234"))  # lower jaw
    c.part(c.ellipse(hx + 1.5, hy, 5, 3.5, "1234"))
    c.part(c.box(hx, hy - 1, hx + 10, hy + 3, "1234"))  # snout
    c.part(c.capsule(19, 15 + bob, 21, 17 + bob, 0.8, "2344"))  # the tiny arm
    c.finish()
    for x in range(hx + 2, hx + 10, 2):  # teeth
        c.put(x, hy + 3, "W")
        if jaw:
            c.put(x + 1, hy + 2 + jaw, "W")
    if jaw:
        for x in range(hx + 1, hx + 10):
            for y in range(hy + 4, hy + 3 + jaw):
                c.put(x, y, "0")
    for x, y in ((11, 11), (14, 10), (17, 11)):  # stripes on the back
        c.put(x, y + bob, "3")
    eye(c, hx + 1, hy - 1, angry=True)
    c.put(hx + 8, hy, "K")


# --- turtle: a slow walker under a high studded shell (the green hills) ------------------------

def turtle(c, pose="walk", t=0):
    phase = t % 4 if pose == "walk" else 0
    a = [-1, 0, 1, 0][phase]
    c.part(c.box(3 + a, 9, 6 + a, 14, "5678"))  # legs
    c.part(c.box(12 - a, 9, 15 - a, 14, "5678"))
    c.part(c.poly([(2, 9), (0, 11), (3, 11)], "5678"))  # tail
    c.part(c.capsule(15, 9, 18, 6.5 + (phase % 2) * 0.5, 1.5, "5678"))  # neck and head
    c.part(c.ellipse(19, 6 + (phase % 2) * 0.5, 3, 2.6, "5678"))
    c.part(c.ellipse(9, 6.5, 7.5, 5.5, "1234"))
    c.part(c.box(1, 9, 17, 11, "aabc"))  # the rim of the shell
    c.finish()
    for x, y in ((9, 2), (5, 5), (13, 5), (9, 6)):  # studs on the shell plates
        c.put(x, y, "9")
    for x, y in ((7, 4), (11, 4), (7, 7), (11, 7)):
        c.put(x, y, "3")
    eye(c, 19, 5 + (phase % 2))
    c.put(21, 7 + (phase % 2), "K")


# --- bee: a striped bee with a sting (the green hills) ---------------------------------------

def bee(c, pose="fly", t=0):
    wing_up = t % 2 == 0
    bob = [0, -1, 0, 1][t % 4] if pose == "fly" else 0
    curl = [1, 2, 3, 3, 3, 3, 2, 1][t] if pose == "attack" else 0
    if pose == "attack":
        bob = 0
        wing_up = t % 2 == 0
    # the abdomen swings forward under the body to sting
    ax, ay = 5 + curl * 1.3, 9 + curl * 1.3 + bob
    c.part(c.ellipse(ax, ay, 3.6, 2.8, "1234"))
    sting = (ax - 3.5 + curl * 2.2, ay + 1.5 + curl * 0.6)
    c.part(c.poly([(ax - 2, ay), (ax - 1, ay + 2), sting], "aaaa"))
    c.part(c.ellipse(9.5, 8 + bob, 3, 2.8, "1234"))  # thorax
    c.part(c.ellipse(13, 8 + bob, 2.5, 2.5, "aabb"))  # head
    for wx in (7, 10):
        if wing_up:
            c.part(c.ellipse(wx, 3.5 + bob, 1.7, 2.6, "5566"), outline="k")
        else:
            c.part(c.ellipse(wx - 1.5, 6 + bob, 2.6, 1.4, "5566"), outline="k")
    c.finish()
    for dx in (-1, 1):  # stripes
        for y in range(int(ay) - 2, int(ay) + 3):
            if c.get(int(ax) + dx, y) in "1234":
                c.put(int(ax) + dx, y, "b")
    eye(c, 13, 7 + bob)
    c.put(15, 5 + bob, "K")
    c.put(14, 4 + bob, "K")


# --- vulture: broad dark wings with fingered tips, a bare pink head and a white ruff (the desert) -

def vulture(c, pose="fly", t=0):
    wing = [-7, -2, 4, -2][t % 4]  # the wing tips' height: up, level, down, level
    bob = [1, 0, -1, 0][t % 4]
    b = bob
    c.part(c.poly([(5, 9 + b), (0, 10 + b), (1, 13 + b), (7, 12 + b)], "2344"))  # tail
    c.part(c.poly([(15, 9 + b), (9, 7 + b + wing * 0.5), (2, 8 + wing), (6, 11 + b + wing * 0.3), (12, 11 + b)],
                  "2344"))  # far wing
    c.part(c.ellipse(11, 11 + b, 6, 3.2, "1234"))
    near = [(15, 10 + b), (10, 9 + b + wing * 0.6), (1, 10 + wing * 1.3), (6, 13 + b + wing * 0.5), (13, 12 + b)]
    c.part(c.poly(near, "1234"))
    for k in range(3):  # the splayed feathers at the wing tip
        fx, fy = 1 + k * 2, 10 + wing * 1.3 + (k + 1) * (1 if wing >= 0 else 0.7)
        c.part(c.capsule(fx + 2, fy - 1, fx, fy + 1, 0.6, "2344"))
    c.part(c.capsule(17, 7 + b, 19.5, 5.5 + b, 1.2, "abbc"))  # neck
    c.part(c.ellipse(16.5, 8.5 + b, 2.8, 2.2, "5567"))  # the ruff
    c.part(c.ellipse(20.5, 5.5 + b, 2.2, 2, "abbc"))
    c.part(c.poly([(22, 4.5 + b), (24, 6 + b), (22.5, 7.5 + b)], "9900"))  # hooked beak
    c.part(c.capsule(12, 14 + b, 13, 16 + b, 0.8, "9900"))  # the claws, tucked
    c.finish()
    for x in range(5, 13, 2):  # the pale edge of the feathers
        y = int(round(12 + b + wing * 0.5 * (1 - (x - 5) / 8)))
        if c.get(x, y) in "1234":
            c.put(x, y, "6")
    eye(c, 21, 5 + b, angry=True)


# --- pterosautio: a crested leathery flier with a long beak (the prehistoric world) ------------

def pterosautio(c, pose="fly", t=0):
    wing = [-7, -2, 4, -2][t % 4]
    bob = [1, 0, -1, 0][t % 4]
    b = bob
    # each wing a membrane from the shoulder to the tip and back to the hip
    c.part(c.poly([(19, 8 + b), (11, 6 + b + wing * 0.5), (4, 8 + wing), (8, 10 + b + wing * 0.4), (13, 10 + b)],
                  "5678"))
    c.part(c.ellipse(15, 10 + b, 5, 2.5, "1234"))
    c.part(c.capsule(10, 10 + b, 6, 11 + b, 0.7, "2344"))  # the thin tail
    c.part(c.capsule(19, 9 + b, 22, 7 + b, 1.2, "1234"))  # neck
    c.part(c.poly([(20, 6 + b), (16, 2 + b), (24, 5 + b)], "aabc"))  # the crest
    c.part(c.ellipse(23, 7 + b, 2.2, 1.8, "1234"))
    c.part(c.poly([(24, 6 + b), (31.5, 8.5 + b), (24, 8.6 + b)], "9900"))  # the beak
    c.part(c.poly([(20, 9 + b), (12, 8 + b + wing * 0.6), (1, 10 + wing * 1.2), (7, 12 + b + wing * 0.5), (14, 11 + b)],
                  "5678"))
    c.part(c.capsule(14, 12 + b, 13, 14 + b, 0.7, "2344"))  # feet
    c.finish()
    for k in (0.3, 0.55, 0.8):  # the wing's finger bone
        x = 20 + (1 - 20) * k
        y = 9 + b + (10 + wing * 1.2 - 9 - b) * k
        c.put(x, y, "7")
    eye(c, 23, 6 + b, angry=True)


# --- plant: a snapping trap on a stalk with two leaves (the green hills) ------------------------

def plant(c, pose="idle", t=0):
    # hide and appear: the stalk sinks into its leaves (frame 7 is hidden); attack: a lunge and snap
    sink = 0
    lean, gape = [0, 1, 0, -1][t % 4] * 0.6, 2
    if pose == "hide":
        sink = [0, 2, 5, 8, 11, 14, 17, 19][t]
        gape = [2, 1, 0, 0, 0, 0, 0, 0][t]
    if pose == "attack":
        lean = [1, 3, 5, 6, 6, 4, 2, 1][t]
        gape = [3, 4, 5, 4, 0, 0, 1, 2][t]
    top = 5 + sink
    hx, hy = 9 + lean, top + 3
    if sink < 18:
        c.part(c.capsule(7, 23, 7 + lean * 0.4, hy + 3, 1.3, "5678"))  # stalk
        # the trap: two lobes opening from a hinge at the back, teeth on the rims
        c.part(c.poly([(hx - 4, hy), (hx + 5, hy - 2 - gape), (hx + 4, hy - 5 - gape), (hx - 1, hy - 5)], "1234"))
        c.part(c.poly([(hx - 4, hy + 1), (hx + 5, hy + 1 + gape), (hx + 4, hy + 4 + gape), (hx - 1, hy + 5)], "1234"))
        if gape:
            c.flat(c.poly([(hx - 3, hy), (hx + 4, hy - 1 - gape), (hx + 4, hy + 1 + gape), (hx - 3, hy + 1)], "aabb"))
    c.part(c.poly([(7, 23), (0, 21), (2, 18), (6, 20)], "5678"))  # leaves
    c.part(c.poly([(7, 23), (14, 21), (13, 18), (9, 20)], "5678"))
    c.part(c.box(3, 23, 12, 24, "9999"))  # the patch of earth it roots in
    c.finish()
    def on_trap(x, y, ch):  # the leaves in front hide what lies behind them
        x, y = int(round(x)), int(round(y))
        if c.get(x, y) in "1234abK" and y < 18:
            c.put(x, y, ch)

    if sink < 18:
        for dx in range(0, 5, 2):
            on_trap(hx + dx, hy - 1 - gape + (1 if dx > 2 else 0), "W")
            on_trap(hx + dx, hy + 1 + gape - (1 if dx > 2 else 0), "W")
        on_trap(hx - 1, hy - 3, "w")
        on_trap(hx, hy - 3, "K")


def plant_dead(c):
    plant(c, "idle", 0)


# --- mole: pops out of a mound, throws a rock and digs away (the green hills) -------------------

def mole(c, pose="idle", t=0):
    rise = 1.0  # how far the mole is out of its mound (0 buried, 1 fully up)
    arms_up = 0
    rock = None
    look = [0, 0, 1, 1, 0, -1][t] if pose == "idle" else 0
    if pose == "appear":
        rise = [0, 0.1, 0.35, 0.6, 0.85, 1][t]
    if pose == "dig":
        rise = [1, 0.85, 0.6, 0.35, 0.1, 0][t]
    if pose == "attack":
        # picks a rock off the ground, lifts it over its head and throws it on frame 5
        arms_up = [0, 0.3, 0.7, 1, 1, 0.5, 0.2, 0][t]
        rock = [(13, 21), (13, 17), (12, 10), (11, 5), (11, 4), None, None, None][t]
    top = 27 - rise * 19  # the top of the head
    mound_h = 3 + (1 if pose in ("appear", "dig") else 0)
    hx = 9 + look * 0.5
    if rise > 0.05:
        c.part(c.ellipse(hx, top + 9, 6, 9, "1234"))
        c.part(c.poly([(hx + 2, top + 2.5), (hx + 8.5, top + 5.5), (hx + 2.5, top + 8)], "1234"))  # the snout
        c.part(c.ellipse(hx + 1, top + 12.5, 3.5, 4.5, "5678"))  # the pale belly
        if arms_up:
            for side in (-1, 1):
                ex = hx + side * 5 + (1 if side > 0 else 0)
                c.part(c.capsule(hx + side * 3.5, top + 10, ex, top + 10 - arms_up * 9, 1.2, "2344"))
                c.part(c.ellipse(ex + 0.5, top + 10 - arms_up * 9, 1.8, 1.5, "aabb"))
        if not arms_up:
            for side in (-1, 1):  # the big spade paws, resting
                c.part(c.ellipse(hx + side * 5 + 1.5, top + 11, 2.2, 1.8, "aabb"))
    c.part(c.ellipse(10, 28, 10, mound_h, "9900"))
    if rock:
        c.part(c.ellipse(rock[0] + 0.5, rock[1] + 0.5, 2.5, 2.2, "cccd"))
    c.finish()
    if rise > 0.05:
        x, y = int(round(hx)), int(round(top))
        c.put(x + 8, y + 5, "a")  # the pink nose
        c.put(x + 8, y + 4, "a")
        eye(c, x + 2, y + 3)
        for side in (-1, 1):  # claws on the paws, where they show
            px = x + side * 5 + 3
            for cy in (y + 10, y + 12):
                if c.get(px, cy) in "ab":
                    c.put(px, cy, "e")
    if pose in ("appear", "dig") and 0 < t < 5:  # clods of earth flying
        for x, y in ((2, 22 - t), (18, 21 - t), (4, 18 - t), (16, 17)):
            c.put(x, y, "0")


# --- snowman: three balls of snow, a bucket hat, a scarf and stick arms (the snow) --------------

def snowman(c, pose="idle", t=0):
    ox = 16  # the feet's x in the frame
    sway = [0, 0, 1, 0][t % 4] if pose == "idle" else 0
    # the throwing hand's path (relative to the feet): down to scoop, back, up and over, release
    # on frame 8 ahead and above, follow through on frame 9
    throw = [(8, -12), (10, -4), (4, -2), (-6, -10), (-12, -18), (-12, -26), (-6, -32), (8, -34),
             (21, -30), (18, -20)]
    hand = throw[t] if pose == "throw" else (9 + sway, -16)
    lean = [0, 1, 2, 1, -1, -2, -2, 0, 2, 1][t] if pose == "throw" else 0
    ball = pose == "throw" and t < 8
    c.part(c.capsule(ox - 5, 18, ox - 10 + sway, 12, 0.6, "aaaa"))  # back arm
    c.part(c.ellipse(ox, 29.5, 8.5, 6.5, "1234"))
    c.part(c.ellipse(ox + lean * 0.5, 19.5, 6.5, 5.5, "1234"))
    hx, hy = ox + lean + sway * 0.5, 11
    c.part(c.ellipse(hx, hy, 5, 4.5, "1234"))
    c.part(c.box(hx - 5, hy - 5, hx + 5, hy - 3, "5678"))  # the bucket's brim
    c.part(c.box(hx - 3, hy - 9, hx + 4, hy - 4, "5678"))
    c.part(c.box(hx - 5, hy + 3, hx + 6, hy + 5, "9999"))  # scarf
    c.part(c.box(hx - 4, hy + 5, hx - 2, hy + 9, "9999"))
    sx, sy = ox + 4 + lean * 0.5, 18
    c.part(c.capsule(sx, sy, ox + hand[0], 36 + hand[1], 0.6, "aaaa"))
    if ball:
        c.part(c.ellipse(ox + hand[0] + 0.5, 36 + hand[1] + 0.5, 2, 2, "1234"))
    else:
        for dx, dy in ((1, -1), (1, 1)):  # twig fingers
            c.part({(int(ox + hand[0] + dx), int(36 + hand[1] + dy)): "a"}, outline=None)
    c.finish()
    hx, hy = int(round(hx)), int(round(hy))
    for x, y in ((hx + 1, hy - 1), (hx + 3, hy - 1), (ox + lean // 2 + 1, 18), (ox + lean // 2 + 1, 21),
                 (ox + 1, 27), (ox + 1, 31)):  # coal eyes and buttons
        c.put(x, y, "K")
    c.put(hx + 4, hy + 1, "0")  # the carrot
    c.put(hx + 5, hy + 1, "0")
    c.put(hx + 6, hy + 1, "K")


def snowman_death(c, t):
    """Knocked apart: the hat and head fall off and the snow slumps into a pile, then is gone."""
    ox = 16
    slump = [0, 2, 5, 8, 11, 13, 14, 15][t]
    if t < 7:
        c.part(c.ellipse(ox, 30 + slump * 0.2, 8.5 + slump * 0.3, 6.5 - slump * 0.25, "1234"))
        if slump < 10:
            c.part(c.ellipse(ox - slump * 0.3, 19.5 + slump, 6.5, 5.5 - slump * 0.2, "1234"))
        hx, hy = ox + 2 + slump * 1.2, 11 + slump * 1.6
        if t < 6:
            c.part(c.ellipse(hx, min(hy, 31), 5, 4.5, "1234"))
            c.put(hx + 4, min(hy, 31), "0")
            c.put(hx + 5, min(hy, 31), "0")
        c.part(c.box(ox - 8 - slump, 6 + slump * 2, ox - 2 - slump, 10 + slump * 2, "5678"))  # the bucket
    else:
        c.part(c.ellipse(ox, 33, 11, 3, "1234"))
    c.finish()


# --- miner: a helmet lamp, a bushy beard, braces and a bundle of dynamite (the caves) ----------

def miner(c, pose="idle", t=0):
    ox = 10
    breath = [0, 0, 1, 1][t % 4] if pose == "idle" else 0
    # the throwing hand: reach back for a stick, wind up, let go on frame 3, follow through
    throw = [(-4, -10), (-8, -14), (-5, -20), (9, -17), (10, -12), (7, -11)]
    hand = throw[t] if pose == "throw" else (6, -10 + breath)
    if pose == "hurt":
        hand = (7, -21)
    lean = [0, -1, -1, 1, 1, 0][t] if pose == "throw" else 0
    holding = pose == "throw" and t < 3
    c.part(c.box(ox - 4, 19, ox - 1, 24, "5678"))  # legs
    c.part(c.box(ox + 1, 19, ox + 4, 24, "5678"))
    c.part(c.box(ox - 5, 22, ox - 1, 24, "aabb"))  # boots
    c.part(c.box(ox + 1, 22, ox + 5, 24, "aabb"))
    c.part(c.ellipse(ox + lean * 0.5, 15.5 + breath * 0.3, 5, 5, "5678"))  # body in overalls
    c.part(c.ellipse(ox + lean, 8, 4, 3.8, "1234"))  # face
    c.part(c.ellipse(ox + lean + 0.5, 11, 4, 2.6, "cccd"))  # the beard
    if pose != "hurt":
        c.part(c.box(ox - 4 + lean, 3, ox + 5 + lean, 6, "9999"))  # helmet
        c.part(c.box(ox - 3 + lean, 2, ox + 4 + lean, 4, "9999"))
        c.part(c.box(ox + 4 + lean, 4, ox + 6 + lean, 6, "0000"))  # the lamp
    else:
        c.part(c.ellipse(ox, 5.5, 3.6, 2, "cccd"))  # bare head, white hair
    sx, sy = ox + 2 + lean, 13
    hx, hy = ox + hand[0], 24 + hand[1]
    c.part(c.capsule(sx, sy, hx, hy, 1.2, "5678"))
    c.part(c.ellipse(hx + 0.5, hy + 0.5, 1.4, 1.4, "1234"))
    if holding:
        c.part(c.capsule(hx, hy - 1, hx + 1, hy - 4, 0.9, "bbbb"))
    c.finish()
    eye(c, ox + lean + 1, 7)
    if pose == "hurt":
        c.put(ox + 1, 7, "w")
        c.put(ox + 3, 7, "w")
    c.put(ox + lean + 3, 9, "2")
    for x in (ox - 2, ox + 2):  # the braces' buttons
        c.put(x + lean // 2, 13, "0")


def miner_death_frames():
    """Blown over: he jumps back with his helmet flying off, lands on his back, and blinks away."""
    w = h = 24
    base = Figure(w, h)
    miner(base, "hurt")
    up = base.rows()
    # on his back: the standing figure turned a quarter to the left, laid on the ground
    turned = ["".join(up[x][w - 1 - y] for x in range(w)) for y in range(w)]
    filled = [r for r in turned if r.strip(".")]
    lying = ["." * w] * (h - len(filled)) + filled
    lying = [r[3:] + "..." for r in lying]  # blown back a little
    frames = []
    for t in range(8):
        if t < 2:
            rows = up[2 * t:] + ["." * w] * (2 * t)  # thrown up off his feet
        elif t in (5, 7):
            rows = ["." * w] * h
        else:
            rows = lying
        c = Figure(w, h)
        c.c = [list(r) for r in rows]
        if t < 4:  # the helmet, tumbling away forward
            hx, hy = 15 + t * 2, [2, 0, 1, 4][t]
            c.part(c.box(hx, hy, hx + 5, hy + 2, "9999"))
            c.part(c.box(hx + 1, hy - 1 if hy else hy, hx + 4, hy, "9999") if hy else {})
            c.finish()
        frames.append(c.rows())
    return frames


# --- projectiles, the explosion and the chimney -------------------------------------------------

def alien_fireball(c, t):
    """A ball of green plasma with a hot white core; it pulses."""
    r = [3.6, 3.2, 3.9][t]
    c.part(c.ellipse(4, 4, r, r, "5678"))
    c.flat(c.ellipse(4, 4, r - 1.4, r - 1.4, "1122"))
    c.put(3, 3, "W")
    for i, (x, y) in enumerate(((0, 1), (7, 2), (6, 7), (1, 6))):
        if (i + t) % 3 == 0:
            c.put(x, y, "6")


def snowball(c, t):
    c.part(c.ellipse(4, 4, 3.4, 3.4, "1234"))
    spot = [(3, 3), (5, 3), (5, 5), (3, 5)][t]
    c.put(spot[0], spot[1], "W")
    c.put(7 - spot[0], 7 - spot[1], "3")


def rock(c, t):
    pts = [(1, 3), (3, 1), (6, 1.5), (7.5, 4), (6, 7), (2.5, 7)]
    a = t * math.pi / 2
    ca, sa = math.cos(a), math.sin(a)
    rot = [(4 + (x - 4) * ca - (y - 4) * sa, 4 + (x - 4) * sa + (y - 4) * ca) for x, y in pts]
    c.part(c.poly(rot, "1234"))
    c.finish()
    c.put(4, 4, "3")


def dinamite(c, t):
    """A red stick of dynamite turning end over end, its fuse sparking."""
    a = t * math.pi / 4
    dx, dy = math.cos(a) * 3, math.sin(a) * 3
    c.part(c.capsule(5 - dx, 5 - dy, 5 + dx, 5 + dy, 1.6, "1234"))
    fx, fy = 5 + dx * 1.6, 5 + dy * 1.6
    c.part({(int(fx), int(fy)): "5"})
    c.finish()
    sparks = [(0, -1), (1, 0), (0, 1), (-1, 0)][t]
    c.put(int(fx) + sparks[0], int(fy) + sparks[1], "9")
    c.put(int(fx), int(fy), "0")


def explosion(c, t):
    """A burst that swells, flashes white-hot, then breaks into smoke."""
    r = [3, 6, 9, 10.5, 11, 11, 10, 9][t]
    if t <= 4:
        c.part(c.ellipse(12, 12, r, r, "5678"))
        c.flat(c.ellipse(12, 12, r * 0.65, r * 0.65, "1122"))
        c.flat(c.ellipse(11, 11, r * 0.3, r * 0.3, "WWWW"))
        for i in range(8):  # the spikes of the blast
            a = i * math.pi / 4 + t * 0.3
            c.part(c.poly([(12 + math.cos(a - 0.3) * r * 0.8, 12 + math.sin(a - 0.3) * r * 0.8),
                           (12 + math.cos(a) * min(12, r * 1.25), 12 + math.sin(a) * min(12, r * 1.25)),
                           (12 + math.cos(a + 0.3) * r * 0.8, 12 + math.sin(a + 0.3) * r * 0.8)], "6677"))
    else:
        for i in range(6):  # smoke puffs drifting apart
            a = i * math.pi / 3 + 0.5
            d = r * 0.55
            pr = [4, 3.5, 2.5][t - 5]
            c.part(c.ellipse(12 + math.cos(a) * d, 12 + math.sin(a) * d - (t - 4), pr, pr, "aabc"))
        if t == 5:
            c.flat(c.ellipse(12, 12, 3, 3, "6677"))
    c.finish()


def chimney(c, t):
    """A brick chimney with a dark mouth and smoke curling up out of it."""
    top = 8
    c.part(c.box(3, top + 4, 21, 40, "1234"))
    c.part(c.box(1, top, 23, top + 4, "5678"))  # the cap
    c.flat(c.box(4, top + 1, 20, top + 3, "0000"))  # the dark inside
    for y in range(top + 6, 40, 3):  # mortar lines
        for x in range(4, 20):
            c.put(x, y, "9")
        off = 0 if (y // 3) % 2 == 0 else 3
        for x in range(4 + off, 20, 6):
            c.put(x, y + 1, "9")
            c.put(x, y + 2, "9")
    for i in range(3):  # smoke puffs rising and swelling
        k = (t + i * 4 / 3) % 4
        y = top - 1 - k * 2.2
        x = 12 + math.sin(k * 1.6) * 2 + i - 1
        r = 1.2 + k * 0.45
        c.flat(c.ellipse(x, y, r, r, "aabc"))
    c.finish()


# --- the table ------------------------------------------------------------------------------------

# Each creature: its palette ramps (letters 1-4, 5-8, a-d, 9 and 0).
PALETTES = {
    "golem": (["b9ab98", "8e8070", "64584c", "3e352e"], [], ["aef6ff", "5cd6f0", "2a8fb8", "1a5278"],
              ["ffffff", "ff9a3c"], {"6": "c9bca8"}),
    "beetle": (["5fd0c0", "2a9a96", "1c6670", "0e3a48"], ["ffe27a", "e0b034", "a87a1c", "6a4a10"],
               ["3a4a6a", "2a3450", "1c2238", "10141f"], ["ffffff", "000000"], {}),
    "kong": (["6a5448", "4c3a32", "33261f", "1f1612"], ["e8c09a", "c89870", "9a6c4a", "6a4630"], [],
             ["b89a6a", "000000"], {}),
    "yeti": (["ffffff", "e4ecf6", "b8c8e0", "8096bc"], ["a8dcff", "6aaef0", "3a78c0", "22488a"],
             ["fff4d8", "e0cc98", "a89060", "6a5838"], ["ffffff", "c82838"], {}),
    "scorpion": (["ff9a5a", "e0602e", "a8381c", "6a1e10"], [], [], ["fff0a0", "e8c040"], {}),
    "t_rex": (["9ad65a", "5ca83a", "3a7428", "224818"], ["f4ecb0", "dccc80", "b0a058", "7a6c34"], [],
              ["ffffff", "8a1e2a"], {}),
    "turtle": (["8ad068", "4fa43e", "2e7430", "1a4820"], ["ffe0a0", "e8b870", "b8844a", "7a5430"],
               ["f4d890", "d0a858", "9a7434", "5e4420"], ["e8e4c8", "000000"], {}),
    "bee": (["ffe45a", "f6b81e", "c88410", "7a4e0a"], ["ffffffc0", "d8eeffb0", "ffffff", "ffffff"],
            ["3a3040", "241c2a", "ffffff", "ffffff"], ["ffffff", "000000"], {}),
    "vulture": (["8a7470", "62504c", "40343a", "261e22"], ["f4eee4", "d8ccbc", "b0a090", "7a6c60"],
                ["ffb0a0", "e88070", "b8584c", "7a3630"], ["f0d080", "b88a30"], {}),
    "pterosautio": (["c8a07a", "a07450", "74502e", "48301a"], ["e4b08a", "c0825c", "905838", "5c3620"],
                    ["ff8a5a", "e0502e", "a8301c", "6a1a10"], ["f4e0a0", "b89850"], {}),
    "plant": (["9ae06a", "58b040", "34802c", "1e5020"], ["7ad060", "3e9c3a", "26702a", "164418"],
              ["ff8a8a", "d8344a", "a01c34", "600e20"], ["8a5a32", "5a3a1e"], {}),
    "mole": (["7a6a66", "584a48", "3c3232", "261e20"], ["c8b4a8", "a8948a", "806e66", "5a4a44"],
             ["ffb8c8", "e07a98", "9a9a9a", "5a5a5a"], ["a8703a", "7a4a22"], {"e": "f4f0e8"}),
    "snowman": (["ffffff", "eef4fc", "c8d8ee", "94aad0"], ["6a6a7a", "4a4a58", "32323e", "1e1e28"],
                ["7a5232", "5a3a22", "3a2614", "2a1a0e"], ["e8343c", "ff8a2a"], {}),
    "miner": (["ffd2a8", "e8a070", "b8703f", "7a4626"], ["6a9ae0", "3e6cc0", "2a4a8e", "1a2e5c"],
              ["8a5a32", "d8342e", "e8e4dc", "b8b0a0"], ["ffd23a", "fff6b0"], {}),
    "projectiles": (["ffffff", "eef4fc", "c8d8ee", "94aad0"], ["e8fff0", "9af070", "4ed04a", "2a8a3a"],
                    ["707080", "505060", "ffffff", "ffffff"], ["ffe45a", "ff7b3c"], {}),
    "rock": (["b8b0a8", "8a827a", "5e5850", "3a3630"], [], [], ["ffffff", "000000"], {}),
    "dinamite": (["ff8a7a", "e83a30", "a81e1e", "6a1014"], ["e8e0c0", "", "", ""], [],
                 ["ffe45a", "ffffff"], {}),
    "explosion": (["fff6c0", "ffe45a", "", ""], ["ffb030", "ff7b2a", "e84a1e", "a82a14"],
                  ["c8c0b8", "9a928a", "6e6862", "4a4642"], ["ffffff", "000000"], {}),
    "chimney": (["e8906a", "c8603e", "964026", "5e2416"], ["c8c0b8", "9a928a", "6e6862", "4a4642"],
                ["e8ecf0c8", "c8d0dab0", "a8b0bc98", "8a909c80"], ["7a4636", "15121e"], {}),
}

# Every sprite: name, number (the design documents' number, or None), palette, size, origin,
# mask (left top right bottom in art pixels), frames.
SPRITES = []


def add(name, number, pal, size, origin, mask, frames):
    SPRITES.append((name, number, pal, size, origin, mask, frames))


def walker_set(kind, draw, size, origin, mask, numbers, walk_frames=4, attack=None, dead_pose="stand"):
    """The standing, walking and dying sprites of a walker, and its attack form if it has one."""
    w, h = size
    for suffix, number in numbers.items():
        if suffix == "stand":
            frames = frames_of(draw, w, h, [("stand", 0)])
        elif suffix == "walk":
            frames = frames_of(draw, w, h, [("walk", i) for i in range(walk_frames)])
        elif suffix == "dead":
            frames = [knocked_out(lambda c: draw(c, dead_pose, 0), w, h, f) for f in range(3)]
        add("%s_%s" % (kind, suffix), number, kind, size, origin, mask, frames)
    if attack:
        count, attack_mask = attack
        add("%s_attack" % kind, None, kind, size, origin, attack_mask,
            frames_of(draw, w, h, [("attack", i) for i in range(count)]))


def build():
    # Attacking walkers. An attack lasts frames / animation speed: the golem's, kong's, yeti's and
    # t-rex's 8 frames at 0.3 are 27 game frames; the beetle's and scorpion's 12 at 0.7 are 17.
    # Their masks reach further forward than the walking one, so a swing hits what stands in front.
    walker_set("golem", golem, (24, 28), (12, 28), (5, 8, 20, 28),
               {"stand": 63, "walk": 64, "dead": 65}, attack=(8, (3, 2, 24, 28)))
    walker_set("beetle", beetle, (24, 16), (12, 16), (3, 4, 22, 16),
               {"stand": 107, "walk": 108, "dead": 110}, attack=(12, (3, 1, 24, 16)))
    walker_set("kong", kong, (24, 24), (11, 24), (4, 5, 20, 24),
               {"walk": 58, "dead": 56}, attack=(8, (3, 0, 24, 24)), dead_pose="walk")
    # The yeti's own numbers (32 standing, 34 walking, 33 dying) are the pet's, so it goes by name.
    walker_set("yeti", yeti, (24, 26), (12, 26), (5, 2, 19, 26),
               {"stand": None, "walk": None, "dead": None}, attack=(8, (2, 0, 24, 26)))
    walker_set("scorpion", scorpion, (24, 16), (12, 16), (3, 3, 22, 16),
               {"stand": 111, "walk": 112}, attack=(12, (3, 0, 24, 16)))
    walker_set("t_rex", t_rex, (32, 28), (15, 28), (8, 4, 27, 28),
               {"stand": 79, "walk": 80, "dead": 78}, attack=(8, (8, 4, 32, 28)))

    # The shell walker: one sprite for standing, walking and dying alike, and its body on its back.
    add("turtle", 52, "turtle", (23, 14), (10, 14), (1, 2, 21, 14),
        frames_of(turtle, 23, 14, [("walk", i) for i in range(4)]))
    add("turtle_dead", None, "turtle", (23, 14), (10, 14), (1, 2, 21, 14),
        [knocked_out(lambda c: turtle(c, "stand", 0), 23, 14, f) for f in range(3)])

    # Fliers: their own picture at 0.2 frames per frame; the bee's attack hovers 8 frames at 0.3
    # (27 game frames) while its sting swings forward, where the spike drops from.
    add("bee_fly", None, "bee", (16, 16), (8, 16), (4, 2, 15, 14),
        frames_of(bee, 16, 16, [("fly", i) for i in range(4)]))
    add("bee_attack", None, "bee", (16, 16), (8, 16), (4, 2, 15, 16),
        frames_of(bee, 16, 16, [("attack", i) for i in range(8)]))
    add("bee_dead", 60, "bee", (16, 16), (8, 16), (4, 2, 15, 14),
        [knocked_out(lambda c: bee(c, "fly", 1), 16, 16, f) for f in range(3)])
    add("vulture_fly", None, "vulture", (24, 20), (12, 20), (3, 4, 22, 15),
        frames_of(vulture, 24, 20, [("fly", i) for i in range(4)]))
    add("vulture_dead", 51, "vulture", (24, 20), (12, 20), (3, 4, 22, 15),
        [knocked_out(lambda c: vulture(c, "fly", 1), 24, 20, f) for f in range(3)])
    add("pterosautio_fly", None, "pterosautio", (32, 20), (16, 20), (4, 4, 30, 15),
        frames_of(pterosautio, 32, 20, [("fly", i) for i in range(4)]))
    add("pterosautio_dead", 85, "pterosautio", (32, 20), (16, 20), (4, 4, 30, 15),
        [knocked_out(lambda c: pterosautio(c, "fly", 1), 32, 20, f) for f in range(3)])

    # The plant: idle sways (4 frames), the bite lunges (8 frames at 0.3), the hide sinks into the
    # leaves and rests on frame 7 (8 frames at 0.2), the appear is the hide played backwards. Hidden
    # or coming up, only the leaves can be touched.
    add("plant_idle", 87, "plant", (22, 24), (7, 24), (3, 4, 13, 24),
        frames_of(plant, 22, 24, [("idle", i) for i in range(4)]))
    add("plant_attack", None, "plant", (22, 24), (7, 24), (3, 2, 21, 24),
        frames_of(plant, 22, 24, [("attack", i) for i in range(8)]))
    hide = frames_of(plant, 22, 24, [("hide", i) for i in range(8)])
    add("plant_hide", None, "plant", (22, 24), (7, 24), (1, 17, 15, 24), hide)
    add("plant_appear", None, "plant", (22, 24), (7, 24), (1, 17, 15, 24), hide[::-1])
    add("spr_plant_dead", 90, "plant", (22, 24), (7, 24), (3, 4, 13, 24),
        [knocked_out(plant_dead, 22, 24, f) for f in range(3)])

    # The mole at 0.2 frames per frame: looks about (6), lifts and throws a rock (8, the rock leaves
    # on frame 5), digs down (6) and comes up elsewhere (6). The mask stands on the feet, so its
    # ground test one pixel below finds the ground it pops up on; going down or coming up, only
    # the mound and the half-buried mole can be touched.
    add("mole_idle", None, "mole", (20, 28), (10, 28), (4, 9, 16, 28),
        frames_of(mole, 20, 28, [("idle", i) for i in range(6)]))
    add("mole_attack", None, "mole", (20, 28), (10, 28), (4, 9, 16, 28),
        frames_of(mole, 20, 28, [("attack", i) for i in range(8)]))
    add("mole_dig", None, "mole", (20, 28), (10, 28), (3, 17, 17, 28),
        frames_of(mole, 20, 28, [("dig", i) for i in range(6)]))
    add("mole_appear", None, "mole", (20, 28), (10, 28), (3, 17, 17, 28),
        frames_of(mole, 20, 28, [("appear", i) for i in range(6)]))

    # Throwers at 0.2: the snowman's throw has 10 frames (the snowball leaves its hand on frame 8,
    # ahead and above; frame 9 is the end), the miner's 6 (the stick leaves on frame 3; 5 is the end).
    add("snowman_idle", 36, "snowman", (40, 36), (16, 36), (8, 4, 25, 36),
        frames_of(snowman, 40, 36, [("idle", i) for i in range(4)]))
    add("snowman_throw", 37, "snowman", (40, 36), (16, 36), (8, 4, 25, 36),
        frames_of(snowman, 40, 36, [("throw", i) for i in range(10)]))
    add("snowman_death", None, "snowman", (40, 36), (16, 36), (8, 4, 25, 36),
        frames_of(snowman_death, 40, 36, list(range(8))))
    add("miner_idle", 99, "miner", (24, 24), (10, 24), (5, 2, 15, 24),
        frames_of(miner, 24, 24, [("idle", i) for i in range(4)]))
    add("miner_throw", 101, "miner", (24, 24), (10, 24), (5, 2, 15, 24),
        frames_of(miner, 24, 24, [("throw", i) for i in range(6)]))
    add("miner_death", None, "miner", (24, 24), (10, 24), (5, 2, 15, 24),
        miner_death_frames())

    # What they throw, centred on their position; the explosion hurts only within its bright core.
    add("alien_fireball", None, "projectiles", (8, 8), (4, 4), (1, 1, 7, 7),
        frames_of(alien_fireball, 8, 8, [0, 1, 2]))
    add("snowball", None, "projectiles", (8, 8), (4, 4), (1, 1, 7, 7), frames_of(snowball, 8, 8, [0, 1, 2, 3]))
    add("rock", None, "rock", (8, 8), (4, 4), (1, 1, 7, 7), frames_of(rock, 8, 8, [0, 1, 2, 3]))
    add("dinamite", None, "dinamite", (10, 10), (5, 5), (2, 2, 8, 8), frames_of(dinamite, 10, 10, [0, 1, 2, 3]))
    add("explosion", None, "explosion", (24, 24), (12, 12), (4, 4, 20, 20), frames_of(explosion, 24, 24, list(range(8))))

    # The chimney stands on its base; only its mouth takes the player down, so walking past its
    # side does nothing.
    add("chimney", None, "chimney", (24, 40), (12, 40), (4, 8, 20, 14), frames_of(chimney, 24, 40, [0, 1, 2, 3]))


def main():
    build()
    lines = [
        "# The attacking, shell and flying enemies, the pop-up enemies and throwers, what they throw,",
        "# and the chimney.",
        "# Made by tools/art/make_enemies_more.py: edit that and run it again rather than this file.",
        "",
    ]
    for name, (body, second, third, accents, extra) in PALETTES.items():
        entries = {}
        for letters, ramp in (("1234", body), ("5678", second), ("abcd", third), ("90", accents)):
            for letter, colour in zip(letters, ramp):
                if colour:
                    entries[letter] = colour
        entries.update(extra)
        lines.append(sprfile.palette_block("en_" + name, entries.items()))
    for name, number, pal, size, origin, mask, frames in SPRITES:
        lines.append(sprfile.sprite_block(name, frames, origin=origin, size=size, number=number, mask=mask,
                                          use="base en_" + pal))
    sprfile.write("enemies_more.spr", "\n".join(lines))


if __name__ == "__main__":
    main()
