"""The five worlds' scrolling backgrounds: 320x180 authored pixels at scale 4 (1280x720).

The game lays copies side by side, so every shape here is periodic in x with period W: horizons are
sums of sines with a whole number of waves across the picture, and every placed shape (cloud, tree,
tower) is drawn with its x taken modulo W.

They are kept paler or darker and softer than the tiles so that the play field stands out.
"""
import math
import random

from grid import Grid

W, H = 320, 180
CHARS = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz!$%&*+-=?@^~:;<>/|()[]{}"

# 4x4 ordered dither thresholds, for soft steps between sky bands
BAYER = [[0, 8, 2, 10], [12, 4, 14, 6], [3, 11, 1, 9], [15, 7, 13, 5]]


def wave(x, terms):
    return sum(a * math.sin(2 * math.pi * k * x / W + p) for a, k, p in terms)


def wrapdx(x, cx):
    d = (x - cx) % W
    return d - W if d > W / 2 else d


class Canvas:
    def __init__(self):
        self.px = [[None] * W for _ in range(H)]

    def set(self, x, y, col):
        if 0 <= y < H:
            self.px[y][x % W] = col

    def get(self, x, y):
        return self.px[y][x % W] if 0 <= y < H else None

    def sky(self, bands, blend=3):
        """bands: [(y where this colour starts, colour)], top first; neighbours are dithered over
        `blend` rows either side of each boundary."""
        for y in range(H):
            for x in range(W):
                idx = 0
                for i, (y0, _) in enumerate(bands):
                    if y >= y0:
                        idx = i
                col = bands[idx][1]
                # dither towards the neighbouring band near a boundary
                if idx + 1 < len(bands) and bands[idx + 1][0] - y <= blend:
                    t = (blend + 1 - (bands[idx + 1][0] - y)) / (2 * blend + 2)
                    if BAYER[y % 4][x % 4] < t * 16:
                        col = bands[idx + 1][1]
                elif idx > 0 and y - bands[idx][0] < blend:
                    t = (blend - (y - bands[idx][0])) / (2 * blend + 2)
                    if BAYER[y % 4][x % 4] < t * 16:
                        col = bands[idx - 1][1]
                self.px[y][x] = col

    def ridge(self, height, body, rim=None, low=None, low_at=14, rim_width=1):
        """Fills everything below the curve height(x) (in rows): a lighter rim on top and, with
        `low`, a deeper shade from `low_at` rows under the crest down, dithered in over four rows,
        which gives a layer some roundness without stripes."""
        hs = [height(x) for x in range(W)]
        for x in range(W):
            top = int(round(hs[x]))
            for y in range(max(0, top), H):
                col = body
                d = y - top
                if rim and d < rim_width:
                    col = rim
                elif low and d >= low_at + 4:
                    col = low
                elif low and d >= low_at and BAYER[y % 4][x % 4] < (d - low_at + 1) * 3:
                    col = low
                self.px[y][x] = col
        return hs

    def blob(self, cx, cy, circles, light, dark, flat=None):
        """A cloud or bush: a union of circles (dx, dy, r), lit on the upper left, shaded below."""
        def inside(x, y):
            if flat is not None and y > cy + flat:
                return False
            for dx, dy, r in circles:
                if (wrapdx(x, cx + dx)) ** 2 + (y - cy - dy) ** 2 <= r * r:
                    return True
            return False
        reach = max(abs(dx) + r for dx, _, r in circles) + 1
        up = min(dy - r for _, dy, r in circles) - 1
        down = max(dy + r for _, dy, r in circles) + 1
        for y in range(int(cy + up), int(cy + down) + 1):
            for x in range(int(cx - reach), int(cx + reach) + 1):
                if inside(x, y):
                    self.set(x, y, light if inside(x + 1, y + 2) else dark)

    def to_grid(self):
        colours = {}
        g = Grid(W, H)
        for y in range(H):
            for x in range(W):
                col = self.px[y][x]
                if col not in colours:
                    colours[col] = CHARS[len(colours)]
                g.c[y][x] = colours[col]
        return g, {ch: col for col, ch in colours.items()}


# ---------------------------------------------------------------- world 1: meadow

def world1():
    c = Canvas()
    c.sky([(0, "4f8fd6"), (34, "6aa5e2"), (68, "86bbec"), (98, "a3cff2"), (122, "bfdff5")])
    for cx, cy, size in [(40, 30, 1.0), (150, 52, 0.7), (232, 22, 1.2), (290, 70, 0.55)]:
        circ = [(int(-14 * size), 3, int(8 * size)), (0, 0, int(11 * size)), (int(12 * size), 2, int(9 * size)),
                (int(24 * size), 5, int(6 * size)), (int(-24 * size), 6, int(5 * size))]
        c.blob(cx, cy, circ, "eef6fb", "c6dcef", flat=int(8 * size))
    c.ridge(lambda x: 112 + wave(x, [(7, 2, 0.4), (4, 3, 1.9), (2, 7, 0.2)]), "a6cfd0", "b8dcd8")
    c.ridge(lambda x: 130 + wave(x, [(6, 1, 2.2), (4, 4, 0.7), (1.5, 9, 1.1)]), "8bc3a2", "9dceae",
            low="82bb9a")
    # round trees along the middle hills
    rnd = random.Random(11)
    mid = lambda x: 130 + wave(x, [(6, 1, 2.2), (4, 4, 0.7), (1.5, 9, 1.1)])
    for x in range(6, W, 23):
        x += rnd.randint(-4, 4)
        y = mid(x) - 3
        r = rnd.choice([4, 5, 6])
        for yy in range(int(y), int(y) + 6):
            c.set(x, yy, "6a9a82")
        c.blob(x, y - r + 1, [(0, 0, r), (-r // 2, 2, r - 1), (r // 2, 2, r - 1)], "79b08e", "6aa182")
    c.ridge(lambda x: 150 + wave(x, [(5, 2, 1.0), (3, 5, 2.5), (1, 11, 0.3)]), "71b07f", "84bd8e",
            low="68a676", low_at=10)
    return c


# ---------------------------------------------------------------- world 2: desert

def mesa_height(x, mesas, base):
    h = base
    for cx, half, top, slope in mesas:
        d = abs(wrapdx(x, cx))
        edge = top + max(0, d - half) * slope
        h = min(h, edge)
    return h


def world2():
    c = Canvas()
    c.sky([(0, "6fa6d3"), (32, "8cbad8"), (62, "accbd6"), (90, "cdd7c8"), (112, "e6dbb2"), (128, "efd8a2")])
    # the sun with two soft rings of glow
    sx, sy = 228, 50
    for y in range(sy - 24, sy + 25):
        for x in range(sx - 24, sx + 25):
            d = math.hypot(x - sx, y - sy)
            if d <= 12.5:
                c.set(x, y, "fff6d6")
            elif d <= 16.5:
                c.set(x, y, "f6ecc6" if y < 62 else "f3e6c0")
            elif d <= 21.5 and c.get(x, y) in ("6fa6d3", "8cbad8"):
                c.set(x, y, "a8c8d8" if c.get(x, y) == "8cbad8" else "8cb8d8")
    mesas = [(30, 18, 96, 2.2), (70, 8, 104, 2.5), (140, 26, 100, 2.0), (212, 12, 92, 2.4), (270, 20, 106, 2.0)]
    hs = c.ridge(lambda x: mesa_height(x, mesas, 124 + wave(x, [(2, 3, 0.5)])), "d9b4a0", "e6c8b0")
    # strata across the mesas' faces
    for x in range(W):
        for y in range(int(round(hs[x])) + 2, 126):
            if (y + (x // 10) % 2) % 6 == 0:
                c.set(x, y, "d0a894")
    dune1 = lambda x: 134 + wave(x, [(6, 2, 0.3), (3, 4, 2.0), (1.5, 7, 1.0)])
    c.ridge(dune1, "eed6a8", "f6e4bc", low="e8cc9c", low_at=8)
    # a few cacti on the far dune
    for x0, h in [(54, 12), (168, 9), (251, 14)]:
        y0 = int(dune1(x0))
        for y in range(y0 - h, y0 + 2):
            c.set(x0, y, "c4ad7c")
            c.set(x0 + 1, y, "c4ad7c")
        for side, arm_y, arm_h in [(-1, y0 - h + 5, 4), (1, y0 - h + 3, 3)]:
            ax = x0 + (-2 if side < 0 else 3)
            for y in range(arm_y - arm_h, arm_y + 1):
                c.set(ax, y, "c4ad7c")
            c.set(x0 - 1 if side < 0 else x0 + 2, arm_y, "c4ad7c")
    dune2 = lambda x: 152 + wave(x, [(5, 1, 1.4), (4, 3, 0.1), (1.5, 8, 2.2)])
    c.ridge(dune2, "e6c592", "f0d6a8", low="dfba86", low_at=9)
    return c


# ---------------------------------------------------------------- world 3: snow

def peaks(x, list_):
    h = 200.0
    for cx, top, slope in list_:
        d = abs(wrapdx(x, cx))
        h = min(h, top + d * slope)
    return h


def world3():
    c = Canvas()
    c.sky([(0, "5d7fb8"), (36, "7495c6"), (70, "8eabd3"), (100, "aac0de"), (124, "c4d3e8")])
    rnd = random.Random(3)
    far = [(20, 66, 0.9), (78, 80, 1.1), (120, 58, 0.85), (176, 74, 1.0), (236, 62, 0.9), (292, 78, 1.2)]
    fh = lambda x: peaks(x, far) + wave(x, [(1.2, 17, 0.0), (0.8, 29, 1.0)])
    hs = [fh(x) for x in range(W)]
    for x in range(W):
        top = int(round(hs[x]))
        # which way the face looks comes from the big shapes alone, so the small ripples of the
        # ridge line do not stripe the slopes
        right_facing = peaks(x + 1, far) > peaks(x - 1, far)
        snow_line = 96 + wave(x, [(4, 9, 0.3), (2, 23, 1.1)])
        for y in range(max(0, top), H):
            if y < snow_line:
                col = "eef3fa" if not right_facing else "c9d6ea"
            else:
                col = "a3b7d8" if not right_facing else "93a8cc"
            c.px[y][x] = col
    mid = lambda x: 128 + wave(x, [(6, 2, 0.8), (3, 5, 2.3), (1, 12, 0.5)])
    c.ridge(mid, "c6d4ea", "dde7f4", low="bccbe4", low_at=10)
    # pines on the hills, each a stack of snowy triangles
    for x0 in range(4, W, 17):
        x0 += rnd.randint(-3, 3)
        size = rnd.choice([10, 12, 14, 16])
        base = int(mid(x0)) + 2
        for i in range(size):
            y = base - i
            half = int((size - i) * 0.4 + (1 if (i % 4) == 0 else 0))
            for dx in range(-half, half + 1):
                col = "6f8db4" if dx >= 0 else "7f9cc0"
                if i % 4 == 3 and abs(dx) < half:
                    col = "e6eef8"
                c.set(x0 + dx, y, col)
        c.set(x0, base - size, "e6eef8")
    near = lambda x: 152 + wave(x, [(4, 1, 0.2), (3, 4, 1.7), (1, 10, 2.9)])
    c.ridge(near, "b3c5e1", "cfdcef", low="a9bcdb", low_at=9)
    # a light fall of snow in the sky
    for _ in range(70):
        x, y = rnd.randrange(W), rnd.randrange(0, 110)
        if c.get(x, y) in ("5d7fb8", "7495c6", "8eabd3", "aac0de"):
            c.set(x, y, "dfe8f5")
    return c


# ---------------------------------------------------------------- world 4: cave

def spikes(x, list_, down=True):
    """Stalactites (down) or stalagmites: tapering spikes, (cx, half width, length)."""
    best = 0.0
    for cx, half, length in list_:
        d = abs(wrapdx(x, cx))
        if d < half:
            best = max(best, length * (1 - (d / half) ** 1.3))
    return best


def world4():
    c = Canvas()
    gaps = ["0b0e18", "0f1420", "131a2a", "172033"]
    c.sky([(0, gaps[0]), (20, gaps[1]), (44, gaps[2]), (68, gaps[3]), (110, gaps[2]), (142, gaps[1])])
    rnd = random.Random(7)
    # distant rock pillars joining the ceiling to the floor, narrow at the waist, lit on the left
    for cx, half in [(46, 15), (150, 20), (262, 13)]:
        for y in range(H):
            t = (y - 92) / 88
            hw = half * (0.4 + 0.6 * t * t) + wave(y * 2, [(1.0, 3, cx)])
            for dx in range(-int(hw) - 1, int(hw) + 2):
                if abs(dx) <= hw:
                    c.set(cx + dx, y, "1e2940" if dx < -hw + 2 else "19223a")
    # far ceiling with long thin stalactites, and a floor of stalagmites
    far_st = [(x, rnd.randint(4, 7), rnd.randint(14, 44)) for x in range(8, W, 21)]
    far_sg = [(x, rnd.randint(5, 9), rnd.randint(12, 30)) for x in range(3, W, 27)]
    far_floor = lambda x: 150 + wave(x, [(4, 2, 1.2), (2, 5, 0.4)]) - spikes(x, far_sg)
    for x in range(W):
        ceil = 10 + wave(x, [(3, 3, 0.2), (2, 7, 1.0)]) + spikes(x, far_st)
        floor = far_floor(x)
        for y in range(H):
            if y < ceil:
                c.px[y][x] = "212c42" if y >= ceil - 1 else "161e2e"
            elif y >= floor:
                c.px[y][x] = "212c42" if y < floor + 1 else "161e2e"
    # clusters of glowing crystals hanging from the far ceiling, each in a faint pool of light
    far_ceil = lambda x: 10 + wave(x, [(3, 3, 0.2), (2, 7, 1.0)]) + spikes(x, far_st)
    for cx in (100, 205, 255):
        cy = int(max(far_ceil(cx + d) for d in range(-4, 5))) - 1
        for y in range(cy - 6, cy + 18):
            for x in range(cx - 16, cx + 17):
                d = math.hypot(x - cx, (y - cy - 5) * 1.3)
                if d < 14 and (d < 10 or BAYER[y % 4][x % 4] < (14 - d) * 4):
                    cur = c.get(x, y)
                    c.set(x, y, {"161e2e": "182a36", "212c42": "24384a"}.get(cur, "1a2c3c" if cur in gaps else cur))
        for dx, height, lean in [(-3, 6, -1), (0, 10, 0), (3, 7, 1), (5, 4, 1)]:
            for i in range(height):
                x = cx + dx + (lean * i) // 4
                y = cy + i
                tip = i >= height - 2
                c.set(x, y, "c8f6ff" if tip else "6fd6ea")
                if not tip:
                    c.set(x + 1, y, "2f97b0")
    # near layer, darker, with a faint lit edge
    near_st = [(x + rnd.randint(-5, 5), rnd.randint(7, 12), rnd.randint(18, 40)) for x in range(20, W, 53)]
    near_sg = [(x + rnd.randint(-5, 5), rnd.randint(8, 13), rnd.randint(16, 34)) for x in range(40, W, 64)]
    for x in range(W):
        ceil = 3 + wave(x, [(2, 4, 2.1), (1.5, 9, 0.3)]) + spikes(x, near_st)
        floor = 164 + wave(x, [(3, 3, 0.9), (2, 8, 2.0)]) - spikes(x, near_sg)
        for y in range(H):
            if y < ceil:
                c.px[y][x] = "26324c" if y >= ceil - 1 else "0a0d16"
            elif y >= floor:
                c.px[y][x] = "26324c" if y < floor + 1 else "0a0d16"
    # drops of water hanging from the far stalactites
    for cx, _, length in far_st[::2]:
        y = int(10 + wave(cx, [(3, 3, 0.2), (2, 7, 1.0)]) + length) + 2
        if c.get(cx, y) in gaps:
            c.set(cx, y, "3a5070")
    return c


# ---------------------------------------------------------------- world 5: lava castle

def castle_layer(c, wall_y, towers, colour, window=None, merlon=4):
    """A castle silhouette: a crenellated curtain wall at wall_y and towers (cx, half width, top,
    roof) with either a pointed roof ("cone") or battlements ("flat")."""
    tops = []
    for x in range(W):
        top = wall_y - (2 if (x // merlon) % 2 == 0 else 0)
        for cx, half, ttop, roof in towers:
            d = wrapdx(x, cx)
            if roof == "cone":
                if abs(d) <= half + 1:
                    top = min(top, ttop - (half + 1 - abs(d)) * 2.2)
                if d == 0:
                    top = min(top, ttop - (half + 1) * 2.2 - 4)
                if abs(d) <= half:
                    top = min(top, ttop)
            else:
                if abs(d) <= half + 1:
                    crenel = ((d + half + 1) // 2) % 2 == 0
                    top = min(top, ttop - (2 if crenel else 0))
                if abs(d) <= half:
                    top = min(top, ttop)
        tops.append(int(round(top)))
        for y in range(max(0, tops[-1]), H):
            c.px[y][x] = colour
    if window:
        for cx, half, ttop, roof in towers:
            for wy in range(ttop + 6, wall_y - 4, 11):
                c.set(cx, wy, window)
                c.set(cx, wy + 1, window)
                if half >= 6:
                    c.set(cx - 3, wy + 4, window)
                    c.set(cx - 3, wy + 5, window)
    return tops


def world5():
    c = Canvas()
    skies = ["12070b", "1a0a10", "250d14", "331118", "471a1a", "5e241a", "74301a"]
    c.sky([(0, skies[0]), (26, skies[1]), (52, skies[2]), (76, skies[3]), (96, skies[4]), (112, skies[5]),
           (126, skies[6])])
    rnd = random.Random(5)
    far = [(30, 4, 104, "cone"), (88, 5, 110, "flat"), (128, 3, 102, "cone"), (196, 4, 108, "flat"),
           (236, 3, 104, "cone"), (300, 5, 112, "flat")]
    castle_layer(c, 122, far, "2e1016", merlon=2)
    near = [(58, 7, 84, "cone"), (112, 5, 100, "flat"), (170, 9, 72, "cone"), (210, 5, 96, "flat"),
            (268, 7, 86, "cone")]
    castle_layer(c, 130, near, "170609", window="c8642a")
    # near crags edged by the lava light below them
    crag = lambda x: 148 + wave(x, [(6, 2, 2.0), (4, 5, 0.5), (2, 11, 1.2)]) - 5 * abs(math.sin(math.pi * x / 20))
    c.ridge(crag, "140709", "4a1a14")
    # embers drifting up in the hot air
    for _ in range(60):
        x, y = rnd.randrange(W), rnd.randrange(20, 140)
        if c.get(x, y) in skies:
            c.set(x, y, rnd.choice(["a04420", "7a3220", "c86a2c"]))
    return c


BUILDERS = {1: world1, 2: world2, 3: world3, 4: world4, 5: world5}


def build(w):
    return BUILDERS[w]().to_grid()
