#!/usr/bin/env python3
"""Builds assets/sprites/characters.spr: Nerlo and Rummo in every pose, and the player's mask.

The heads, bodies and boots are drawn by hand below as small character grids (palette letters from
assets/sprites/00_palettes.spr); the arms and legs are thick shaded strokes between joints, so a pose
is only a list of joint positions. Every part gets its own dark outline where it lies over what was
drawn before it, and the whole figure gets one outline at the end.

Run it from anywhere: python3 tools/art/make_characters.py
"""
import math

import drawing
import sprfile

W = H = 32


class Canvas:
    def __init__(self, deep=None):
        self.px = [["."] * W for _ in range(H)]
        self.tag = [[""] * W for _ in range(H)]
        # Where a part's outline falls inside the figure it is drawn in the deepest shade of what
        # lies beneath rather than black: the parts stay apart without looking cut out.
        self.deep = deep or {}

    def part(self, pixels, tag="", joins=()):
        """Draws a part; its outline goes over whatever lies around it except the parts it joins
        seamlessly (a leg and the dungarees it comes out of)."""
        for (x, y) in pixels:
            for nx, ny in ((x + 1, y), (x - 1, y), (x, y + 1), (x, y - 1)):
                if (nx, ny) not in pixels and 0 <= nx < W and 0 <= ny < H and self.tag[ny][nx] not in joins:
                    self.px[ny][nx] = self.deep.get(self.px[ny][nx], "K")
                    self.tag[ny][nx] = tag
        for (x, y), c in pixels.items():
            if 0 <= x < W and 0 <= y < H:
                self.px[y][x] = c
                self.tag[y][x] = tag

    def finish(self):
        """The outline around the whole figure."""
        self.px = drawing.outline(self.px)
        return ["".join(r) for r in self.px]


def grid(rows, ox, oy, flip=False):
    """A hand-drawn part placed with its top-left at (ox, oy); '.' is left empty."""
    out = {}
    for y, row in enumerate(rows):
        if flip:
            row = row[::-1]
        for x, c in enumerate(row):
            if c != ".":
                out[(ox + x, oy + y)] = c
    return out


def stroke(points, width, shades, light=(0.7, -0.7)):
    """A limb through the given joints. shades = (light, base, shadow): the edge facing the light gets
    the light shade, the edge away from it the shadow."""
    out = {}
    r = width / 2.0
    lx, ly = light
    for (x0, y0), (x1, y1) in zip(points, points[1:]):
        dx, dy = x1 - x0, y1 - y0
        length = math.hypot(dx, dy) or 1.0
        nx, ny = -dy / length, dx / length
        if nx * lx + ny * ly < 0:
            nx, ny = -nx, -ny
        for py in range(int(min(y0, y1) - r - 1), int(max(y0, y1) + r + 2)):
            for px in range(int(min(x0, x1) - r - 1), int(max(x0, x1) + r + 2)):
                cx, cy = px + 0.5, py + 0.5
                t = max(0.0, min(1.0, ((cx - x0) * dx + (cy - y0) * dy) / (length * length)))
                qx, qy = x0 + t * dx, y0 + t * dy
                if math.hypot(cx - qx, cy - qy) > r + 0.01:
                    continue
                side = (cx - qx) * nx + (cy - qy) * ny
                if width >= 3 and side > r - 1.0:
                    c = shades[0]
                elif side < -(r - 1.0) + 0.01 and width >= 2:
                    c = shades[2]
                else:
                    c = shades[1]
                if (px, py) not in out or c == shades[1]:
                    out[(px, py)] = c
    return out


def blob(cx, cy, rows):
    """A small hand-drawn piece (a hand, a boot) centred on a joint."""
    h = len(rows)
    w = len(rows[0])
    return grid(rows, int(round(cx - w / 2.0)), int(round(cy - h / 2.0)))


def merge(*parts):
    out = {}
    for p in parts:
        out.update(p)
    return out


def shifted(pixels, dx, dy):
    return {(x + dx, y + dy): c for (x, y), c in pixels.items()}


# ---------------------------------------------------------------------------------------------
# Nerlo: a small, round hero. Red cap with a white badge, big eyes, yellow shirt, blue dungarees.

NERLO_HEAD = [
    "....rrrrrr......",
    "..rrrrrRRRr.....",
    ".qrrrrRRWWRr....",
    ".qrrrrrRWWRrr...",
    "qqrrrrrrRRrrrr..",
    "qqqrrrrrrrrrrrrr",
    "hhhqqqqqqqqqqqqq",
    "hhhttsttttttts..",
    "hhHtTssssswKss..",
    ".hhtTssssswKsSS.",
    ".hhttssssswKsSSs",
    "..hhtssssssssss.",
    "...tttssssmmms..",
    "....ttttsssss...",
]
NERLO_HEAD_BLINK = list(NERLO_HEAD)
NERLO_HEAD_BLINK[8] = "hhHtTsssssssss.."
NERLO_HEAD_BLINK[9] = ".hhtTssssKKKsSS."
NERLO_HEAD_BLINK[10] = ".hhttsssssssSSSs"
# Mouth wide open: the effort at the top of a jump.
NERLO_HEAD_SHOUT = list(NERLO_HEAD)
NERLO_HEAD_SHOUT[12] = "...tttsssmmmm..."
NERLO_HEAD_SHOUT[13] = "....ttttsmms...."
# Seen from the front, eyes and mouth wide open.
NERLO_HEAD_FRONT = [
    "....rrrrrrrr....",
    "..rrrRRRRRRrrr..",
    ".rrrRRRWWRRRrrq.",
    ".rrrrRRWWRRrrrq.",
    "qqrrrrrRRrrrrrqq",
    "qqqqqqqqqqqqqqqq",
    ".hhtssssssssthh.",
    ".hhwwwsssswwwhh.",
    ".hswKwsssswKwsh.",
    ".tswwwsssswwwst.",
    "..ssssmmmmssss..",
    "..tsssmKKmssst..",
    "...ttsmmmmstt...",
    "....tttssstt....",
]

NERLO_BODY = [
    ".yyyyyyyy.",
    "uyyybyyyyY",
    "uyybbbbbyY",
    "ubbbbbbbbB",
    "nbbbbbYbbB",
    "nnbbbbbbbb",
    ".nnnnnbbb.",
]
NERLO_BODY_FRONT = [
    ".yyyyyyyyy.",
    "uyybyyybyyY",
    "uyybbbbbyyY",
    "ubbbbbbbbbB",
    "nbbbYbYbbbB",
    "nnbbbbbbbbb",
    ".nnnnbbbbb.",
]
NERLO_BOOT = [
    ".OOOO.",
    "oooooO",
    "pppppp",
]
NERLO_BOOT_TOE_DOWN = [
    ".OOO",
    "oooO",
    "pppo",
    ".pp.",
]


# ---------------------------------------------------------------------------------------------
# Rummo: the taller, lankier one. Green beanie with a cream bobble, orange scarf, green coat with a
# belt, brown trousers and grey boots; a long nose and a heavy brow.

RUMMO_HEAD = [
    "...CCC.........",
    "..CCCcC........",
    "..cCcceeee.....",
    "..feeeeeeEEe...",
    ".ffeeeeeeEEEe..",
    ".fffeeeeeeeeee.",
    ".fEEfEEfEEfEEfE",
    ".fEEfEEfEEfEEfE",
    ".hhhtssshhhss..",
    ".hhtTssswKsssS.",
    "..htTssswKssSSS",
    "..hhtssssssssSS",
    "...ttssssmmmss.",
    "....tttsssss...",
]
RUMMO_HEAD_SHOUT = list(RUMMO_HEAD)
RUMMO_HEAD_SHOUT[12] = "...ttsssmmmms.."
RUMMO_HEAD_SHOUT[13] = "....tttsmms...."
RUMMO_HEAD_FRONT = [
    "......CCC......",
    ".....CCcCC.....",
    "....ceeeeec....",
    "..feeeeeeeeEe..",
    ".ffeeeeeeeeEEe.",
    ".fffeeeeeeeeef.",
    ".fEEfEEfEEfEEf.",
    ".fEEfEEfEEfEEf.",
    ".hhssssssssshh.",
    ".hwwwssssswwwh.",
    ".swKwssssswKws.",
    ".swwwssssswwws.",
    "..ssssmmmssss..",
    "..tsssmKmssst..",
    "...ttsmmmstt...",
]
RUMMO_BODY = [
    ".oooooOO.",
    "pooooOOOo",
    ".jjjjjjJ.",
    "ijjjjjjJJ",
    "ijjjjjCjJ",
    "igggggggg",
    "ijjjjjCjJ",
    ".iijjjjj.",
]
RUMMO_BODY_FRONT = [
    "..ooooooOO.",
    ".poooooooOo",
    "..ijjjjjjJ.",
    ".ijjjjCjjjJ",
    ".ijjjjjjjjJ",
    ".iggggggggg",
    ".ijjjjCjjjJ",
    "..iijjjjjj.",
]
RUMMO_BOOT = [
    ".XXXX.",
    "xxxxxX",
    "zzzzzz",
]
RUMMO_BOOT_TOE_DOWN = [
    ".XXX",
    "xxxX",
    "zzzx",
    ".zz.",
]


def deep_shades(*ramps):
    """Maps every shade of each colour ramp (light to dark) to the ramp's darkest one."""
    return {c: ramp[-1] for ramp in ramps for c in ramp}


class Look:
    """What makes a character: its hand-drawn pieces, where they sit, and the shades of its limbs."""

    def __init__(self, **kw):
        self.scarf = None
        self.chin_on_collar = False  # no line between chin and collar, so a scarf stays visible
        self.__dict__.update(kw)


NERLO = Look(
    head={"side": NERLO_HEAD, "shout": NERLO_HEAD_SHOUT, "front": NERLO_HEAD_FRONT},
    body={"side": NERLO_BODY, "front": NERLO_BODY_FRONT},
    boot={"flat": NERLO_BOOT, "toe": NERLO_BOOT_TOE_DOWN},
    head_at=(8, 6), body_at=(11, 17),
    shoulder_x=(12.5, 19.5), shoulder_y=20, hip_x=(14, 18), hip_y=23, arm_scale=1.0,
    sleeve=("Y", "y", "u"), sleeve_back=("y", "u", "U"), sleeve_len=0.3,
    skin=("S", "s", "t"), skin_back=("s", "t", "T"),
    hand=[".s", "ss", "st"], hand_back=[".t", "tt", "tT"],
    leg=("B", "b", "n"), leg_back=("b", "n", "N"),
    arm_w=2.4, leg_w=3.2,
    deep=deep_shades("SstT", "RrqQ", "YyuU", "BbnN", "Hhj", "OopP", "mQ"),
)

RUMMO = Look(
    head={"side": RUMMO_HEAD, "shout": RUMMO_HEAD_SHOUT, "front": RUMMO_HEAD_FRONT},
    body={"side": RUMMO_BODY, "front": RUMMO_BODY_FRONT},
    boot={"flat": RUMMO_BOOT, "toe": RUMMO_BOOT_TOE_DOWN},
    head_at=(8, 2), body_at=(11, 16),
    shoulder_x=(12.5, 18.5), shoulder_y=18.5, hip_x=(14, 17.5), hip_y=22, arm_scale=1.25,
    sleeve=("J", "j", "i"), sleeve_back=("j", "i", "I"), sleeve_len=0.8,
    skin=("S", "s", "t"), skin_back=("s", "t", "T"),
    hand=[".s", "ss", "st"], hand_back=[".t", "tt", "tT"],
    leg=("D", "d", "g"), leg_back=("d", "g", "G"),
    arm_w=2.4, leg_w=3.0,
    scarf=("O", "o", "p"), chin_on_collar=True,
    deep=deep_shades("SstT", "EefF", "CcT", "OopP", "JjiI", "DdgG", "XxzZ", "Hh", "mT"),
)

GROUND = 28  # the ankle's height when standing; the boots reach the bottom row below it


class Pose:
    """One frame. Arm joints are offsets from the shoulder, scaled to the character's arm length;
    leg joints are offsets from the hip, stretched to the character's leg length, and a grounded
    leg's last point is put on the ground. head and body are offsets from their resting places."""

    def __init__(self, **kw):
        self.head = (0, 0)
        self.face = "side"
        self.body = (0, 0)
        self.torso = "side"
        self.back_arm = []
        self.front_arm = []
        self.back_leg = ([], False)
        self.front_leg = ([], False)
        self.back_boot = "flat"
        self.front_boot = "flat"
        self.scarf = "hang"
        self.spread = 0.0  # shoulders moved apart, for the poses seen from the front
        self.__dict__.update(kw)


def split_along(points, f):
    """A polyline cut a fraction f of the way along: the part before the cut and the part after."""
    lengths = [math.hypot(b[0] - a[0], b[1] - a[1]) for a, b in zip(points, points[1:])]
    target = sum(lengths) * f
    for i, l in enumerate(lengths):
        if target <= l and l > 0:
            a, b = points[i], points[i + 1]
            t = target / l
            p = (a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t)
            return points[: i + 1] + [p], [p] + points[i + 1:]
        target -= l
    return points, [points[-1], points[-1]]


def arm(look, points, back):
    sleeve = look.sleeve_back if back else look.sleeve
    skin = look.skin_back if back else look.skin
    upper, lower = split_along(points, look.sleeve_len)
    out = merge(stroke(lower, look.arm_w - 0.3, skin), blob(*points[-1], look.hand_back if back else look.hand))
    out.update(stroke(upper, look.arm_w, sleeve))
    return out


def leg(look, points, boot, back):
    fx, fy = points[-1]
    return merge(stroke(points, look.leg_w, look.leg_back if back else look.leg), blob(fx + 1, fy + 1, look.boot[boot]))


def place_arm(look, side, bob, offsets, spread=0.0):
    x0, y0 = look.shoulder_x[side] + (spread if side else -spread), look.shoulder_y + bob
    return [(x0, y0)] + [(x0 + dx * look.arm_scale, y0 + dy * look.arm_scale) for dx, dy in offsets]


def place_leg(look, side, bob, pose):
    offsets, grounded = pose
    x0, y0 = look.hip_x[side], look.hip_y + bob
    stretch = (GROUND - look.hip_y) / 5.0
    pts = [(x0, y0)] + [(x0 + dx, y0 + dy * stretch) for dx, dy in offsets]
    if grounded:
        pts[-1] = (pts[-1][0], GROUND)
    return pts


def scarf(look, pose, bob):
    if look.scarf is None or pose.scarf is None:
        return {}
    bx, by = look.body_at
    x0, y0 = bx + 1.5, by + 1 + bob
    if pose.scarf == "hang":
        pts = [(x0, y0), (x0 - 1.5, y0 + 2), (x0 - 1.5, y0 + 4.5)]
    elif pose.scarf == "fly":
        pts = [(x0, y0), (x0 - 3, y0 + 0.5), (x0 - 5.5, y0 - 0.5)]
    else:  # "up": streaming above while falling
        pts = [(x0, y0), (x0 - 2.5, y0 - 1.5), (x0 - 4, y0 - 4)]
    return stroke(pts, 2.2, look.scarf)


def draw(look, pose):
    c = Canvas(look.deep)
    hx, hy = look.head_at
    bx, by = look.body_at
    bob = pose.body[1]
    c.part(arm(look, place_arm(look, 0, bob, pose.back_arm, pose.spread), True), "back_arm")
    c.part(scarf(look, pose, bob), "scarf")
    c.part(leg(look, place_leg(look, 0, bob, pose.back_leg), pose.back_boot, True), "leg")
    c.part(leg(look, place_leg(look, 1, bob, pose.front_leg), pose.front_boot, False), "leg")
    c.part(grid(look.body[pose.torso], bx + pose.body[0], by + bob), "body", joins=("leg",))
    c.part(grid(look.head[pose.face], hx + pose.head[0], hy + pose.head[1]), "head",
           joins=("body",) if look.chin_on_collar else ())
    c.part(arm(look, place_arm(look, 1, bob, pose.front_arm, pose.spread), False), "front_arm")
    return c.finish()


def standing(bob, head_bob):
    return Pose(
        head=(0, head_bob), body=(0, bob),
        back_arm=[(-1, 2.5), (-1.5, 4.5)],
        front_arm=[(1, 2.5), (1.5, 4.5)],
        back_leg=([(0, 5)], True),
        front_leg=([(0.5, 5)], True))


def run_pose(look, k, frames=6, stride=4.5, lift=2.5):
    theta = math.radians(30 + 360.0 * k / frames)
    bob = 1 if abs(math.sin(theta)) > 0.95 else 0
    stretch = (GROUND - look.hip_y) / 5.0

    def leg_offsets(hip_x, phase):
        fx = 16 + stride * math.sin(phase)
        up = lift * math.cos(phase) if math.cos(phase) > 0 else 0.0
        fy = GROUND - up - (look.hip_y + bob)
        knee = ((fx - hip_x) / 2 + 0.8 + up * 0.7, fy / 2 - up * 0.3)
        return ([(knee[0], knee[1] / stretch), (fx - hip_x, fy / stretch)], False), ("toe" if up > 0.5 else "flat")

    back_leg, back_boot = leg_offsets(look.hip_x[0], theta + math.pi)
    front_leg, front_boot = leg_offsets(look.hip_x[1], theta)
    sw = 4.0 * math.sin(theta)
    # arms swing against the legs: the back one with the front leg, the front one with the back leg
    return Pose(
        head=(1, bob), body=(0, bob), scarf="fly",
        back_arm=[(sw * 0.6 + 1.5, 2.5), (sw + 1.5, 4.5 - abs(sw) * 0.25)],
        front_arm=[(-sw * 0.6 - 1.5, 2.5), (-sw - 1.5, 4.5 - abs(sw) * 0.25)],
        back_leg=back_leg, back_boot=back_boot, front_leg=front_leg, front_boot=front_boot)


def jump_poses():
    rising = Pose(
        scarf="fly",
        back_arm=[(-2, 2), (-3.5, 3)],
        front_arm=[(3, -1.5), (5, -4)],
        back_leg=([(-1.5, 3), (-2, 5)], False), back_boot="toe",
        front_leg=([(3, 1.5), (2.5, 4)], False), front_boot="flat")
    top = Pose(
        face="shout", scarf="fly",
        back_arm=[(-2.5, 0), (-5, -1)],
        front_arm=[(3, 0), (5.5, -1)],
        back_leg=([(-2, 2), (-1.5, 4)], False), back_boot="toe",
        front_leg=([(3, 1), (2, 3.5)], False), front_boot="flat")
    falling = Pose(
        scarf="up",
        back_arm=[(-3, -1.5), (-5, -4)],
        front_arm=[(3, -1.5), (5, -4)],
        back_leg=([(-1, 3), (-0.5, 5)], False), back_boot="toe",
        front_leg=([(1.5, 3), (1.5, 5)], False), front_boot="toe")
    return [rising, top, falling]


def dead_poses():
    out = []
    for lift in (0, 1.5):
        out.append(Pose(
            face="front", torso="front", scarf=None, spread=1.0,
            back_arm=[(-3, -1.5), (-4, -5.5 - lift)],
            front_arm=[(3, -1.5), (4, -5.5 - lift)],
            back_leg=([(-1, 5)], True),
            front_leg=([(1, 5)], True)))
    return out


def frames_for(look):
    return {
        "idle": [draw(look, standing(b, h)) for b, h in ((0, 0), (0, 1), (1, 1), (0, 1))],
        "run": [draw(look, run_pose(look, k)) for k in range(6)],
        "jump": [draw(look, p) for p in jump_poses()],
        "dead": [draw(look, p) for p in dead_poses()],
    }


def sprite_block(name, number, frames, palettes):
    return sprfile.sprite_block(name, frames, origin=(16, 32), number=number, mask=(10, 6, 22, 32), use=palettes)


def main():
    out = [
        "# Nerlo and Rummo, drawn facing right (the game mirrors them), bottom centre at (16, 32).",
        "# Made by tools/art/make_characters.py: edit that and run it again rather than this file.",
        "",
        "# The player's collision box, shared by both characters and every pose.",
        "sprite mask_player128",
        "size 32 32",
        "scale 4",
        "origin 16 32",
        "mask 10 6 22 32",
        "endsprite",
        "",
    ]
    n = frames_for(NERLO)
    for pose, number in (("idle", 2), ("run", 5), ("jump", 6), ("dead", 3)):
        out.append(sprite_block("nerlo_" + pose, number, n[pose], "nerlo base"))
    r = frames_for(RUMMO)
    for pose, number in (("idle", 9), ("run", 7), ("jump", 8), ("dead", 10)):
        out.append(sprite_block("rummo_" + pose, number, r[pose], "rummo base"))
    sprfile.write("characters.spr", "\n".join(out))


if __name__ == "__main__":
    main()
