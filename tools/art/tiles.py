"""The five worlds' tiles: 16x16 authored pixels, drawn at scale 4 (one 64-pixel grid cell).

Every world uses the same letters for the same roles, so the drawing code is shared and only the
palettes (and a few world-specific decorations) differ:
  K            outline
  a b c d      surface material (grass, sand, snow, stone rim, floor slab), dark to light
  e f g h i    ground below the surface, dark to light (j k: lava glow in world 5)
  m n o p q    wall blocks: m mortar / joint, n shadow, o body, p light, q highlight
  r s t u      one-way planks: dark to light
  v w x y z    world 4 only: moss (v w x) and crystals (y z)
"""
import math

from grid import Grid

S = 16

PALETTES = {
    1: {  # green meadow
        "K": "1d1a2b",
        "a": "2b6b2e", "b": "44a23a", "c": "72c94a", "d": "b4ec6e",
        "e": "3d2317", "f": "6b3d24", "g": "8e5432", "h": "b07040", "i": "cf945e",
        "m": "3b1f16", "n": "8a3d26", "o": "b35a35", "p": "d27d4c", "q": "eeaa78",
        "r": "4a2a18", "s": "7d4a28", "t": "a8693a", "u": "cf945a",
    },
    2: {  # sandy desert
        "K": "2b1a12",
        "a": "b07634", "b": "d49e4e", "c": "eabf6c", "d": "f9e0a0",
        "e": "6a3a1e", "f": "945a2c", "g": "b87a3e", "h": "d49c56", "i": "ecc27c",
        "m": "5c341c", "n": "9c6430", "o": "c58a48", "p": "e0ae66", "q": "f7d896",
        "r": "54321c", "s": "8c5a30", "t": "b88248", "u": "dcb070",
    },
    3: {  # snow and ice
        "K": "16203e",
        "a": "7f9cc8", "b": "b4cae8", "c": "dde9f8", "d": "ffffff",
        "e": "24386c", "f": "3a5e9e", "g": "4874b8", "h": "6f9fd8", "i": "a8d4f4",
        "m": "284a82", "n": "4d86c4", "o": "78b2e6", "p": "a8d8f6", "q": "e4f6ff",
        "r": "3a2a2a", "s": "6a4a3c", "t": "8e6a52", "u": "b08c6c",
    },
    4: {  # cave, blue-grey stone
        "K": "0b0e18",
        "a": "2b3550", "b": "435374", "c": "62779c", "d": "8ea3c6",
        "e": "131828", "f": "202840", "g": "2e3854", "h": "3f4b6b", "i": "56668a",
        "m": "121828", "n": "36425f", "o": "51607f", "p": "7384a6", "q": "9fb1d1",
        "r": "33231c", "s": "5c3e2a", "t": "7e5838", "u": "a07850",
        "v": "1f5c4c", "w": "2f8a6a", "x": "5cc08e", "y": "4fd6f0", "z": "c6f6ff",
    },
    5: {  # lava castle, dark red-grey brick
        "K": "120a0c",
        "a": "3c2428", "b": "5a3034", "c": "74403e", "d": "94605a",
        "e": "1a0e12", "f": "33191e", "g": "452429", "h": "5a3034", "i": "6e3e3e", "j": "ff6a1e", "k": "ffb43c",
        "m": "1a0e12", "n": "45262a", "o": "633538", "p": "834a48", "q": "a86a62",
        "r": "24222a", "s": "413f4c", "t": "65637a", "u": "9896ab",
    },
}

GROUND = "efghi"


def lighter(ch, steps=1):
    if ch in GROUND:
        return GROUND[min(len(GROUND) - 1, GROUND.index(ch) + steps)]
    return ch


def darker(ch, steps=1):
    if ch in GROUND:
        return GROUND[max(0, GROUND.index(ch) - steps)]
    return ch


# ---------------------------------------------------------------- ground textures (tile both ways)

def fill_dirt():
    g = Grid(S, S, "g")
    # soft darker patches keep the earth from looking flat
    for x, y, run in [(1, 1, 3), (9, 4, 4), (4, 9, 3), (12, 12, 3), (13, 0, 2), (6, 14, 2)]:
        for i in range(run):
            g.setw(x + i, y, "f")
    for x, y in [(0, 6), (7, 2), (11, 8), (3, 13), (15, 10), (9, 11)]:
        g.setw(x, y, "f")
    for x, y in [(5, 5), (14, 6), (1, 11), (10, 14), (7, 8)]:
        g.setw(x, y, "h")
    big = [".ih.", "ihhf", ".ff."]
    small = ["ih", "hf"]
    g.stamp(4, 2, big, wrap=True)
    g.stamp(11, 9, big, wrap=True)
    g.stamp(13, 3, small, wrap=True)
    g.stamp(1, 7, small, wrap=True)
    g.stamp(6, 11, small, wrap=True)
    g.stamp(14, 14, small, wrap=True)
    for x, y in [(2, 4), (8, 6), (15, 1), (5, 15), (12, 6)]:
        g.setw(x, y, "e")
    return g


def fill_strata():
    bands = "hhggggfghhhgggfg"
    g = Grid(S, S)
    for x in range(S):
        wave = round(0.9 * math.sin(2 * math.pi * x / S))
        for y in range(S):
            g.c[y][x] = bands[(y + wave) % S]
    for x, y in [(3, 1), (11, 9), (7, 10), (14, 0)]:
        if g.getw(x, y) == "h":
            g.setw(x, y, "i")
    for x, y in [(2, 6), (9, 14), (13, 6)]:
        g.setw(x, y, "e")
    for x, y in [(6, 3), (12, 12), (1, 12)]:
        g.setw(x, y, "f")
    return g


def fill_ice():
    # broad diagonal sheets of ice, a lit edge along each one, a few bubbles and sparkles
    g = Grid(S, S)
    for x in range(S):
        for y in range(S):
            d = (x - y) % S
            if d == 0:
                g.c[y][x] = "h"
            elif d <= 8:
                g.c[y][x] = "g"
            elif d == 15:
                g.c[y][x] = "e"
            else:
                g.c[y][x] = "f"
    for x, y in [(4, 2), (5, 3), (12, 10)]:
        g.setw(x, y, "i")
    for x, y in [(14, 3), (1, 9), (9, 13)]:
        g.setw(x, y, "h")
    for x, y in [(6, 12), (11, 4)]:
        g.setw(x, y, "g")
    return g


def fill_cobble():
    seeds = [(3, 3), (11, 2), (7, 8), (14, 10), (2, 12), (9, 14), (15, 5)]
    g = Grid(S, S)
    own = [[0] * S for _ in range(S)]
    edge = [[False] * S for _ in range(S)]

    def dist(x, y, s):
        dx = min(abs(x - s[0]), S - abs(x - s[0]))
        dy = min(abs(y - s[1]), S - abs(y - s[1]))
        return math.hypot(dx, dy * 1.15)

    for y in range(S):
        for x in range(S):
            ds = sorted((dist(x, y, s), i) for i, s in enumerate(seeds))
            own[y][x] = ds[0][1]
            edge[y][x] = ds[1][0] - ds[0][0] < 1.0
    for y in range(S):
        for x in range(S):
            if edge[y][x]:
                g.c[y][x] = "e"
                continue
            up = edge[(y - 1) % S][x] or edge[y][(x - 1) % S]
            down = edge[(y + 1) % S][x] or edge[y][(x + 1) % S]
            shade = "hg" if own[y][x] % 3 else "gf"
            g.c[y][x] = lighter(shade[0]) if up and not down else (darker(shade[1]) if down and not up else shade[1])
    return g


def fill_bricks():
    g = Grid(S, S)
    tone = {}
    for y in range(S):
        r, yin = divmod(y, 4)
        off = (r % 2) * 4
        for x in range(S):
            bx = (x + off) % 8
            b = ((x + off) // 8) % 2
            if yin == 3 or bx == 7:
                g.c[y][x] = "e"
                continue
            body = "g" if (r + b) % 2 == 0 else "f"
            tone[(r, b)] = body
            if yin == 0:
                g.c[y][x] = lighter(body)
            elif yin == 2 and bx > 0:
                g.c[y][x] = darker(body) if body == "g" else body
            else:
                g.c[y][x] = body
    return g


# ---------------------------------------------------------------- surfaces

def surface_tile(fill, top, bot, colour, side=None, shadow=True, deco=None):
    """Lays a surface material over `fill`: rows top[x] .. bot[x]-1 of column x are the material,
    the rows above are transparent. The material gets a dark outline wherever it meets the sky; on an
    end piece (`side` left or right) the outer column of the ground below is outlined too, so a pit
    edge reads as the solid face it is."""
    g = fill.copy()
    top, bot = list(top), list(bot)
    if side == "left":
        top[0] += 2
        top[1] += 1
        bot[0] += 3
        bot[1] += 2
        bot[2] += 1
    elif side == "right":
        top[15] += 2
        top[14] += 1
        bot[15] += 3
        bot[14] += 2
        bot[13] += 1
    for x in range(S):
        for y in range(S):
            if y < top[x]:
                g.c[y][x] = "."
            elif y < bot[x]:
                g.c[y][x] = colour(x, y, y - top[x], bot[x] - 1 - y)
            elif y == bot[x] and shadow:
                g.c[y][x] = darker(g.c[y][x], 2 if g.c[y][x] in "hi" else 1)
    if deco:
        deco(g, top, bot)
    solid = [[g.c[y][x] != "." for x in range(S)] for y in range(S)]

    def is_solid(x, y):
        if y < 0:
            return False
        if y >= S:
            return True
        if x < 0:
            return side != "left" and solid[y][x % S]
        if x >= S:
            return side != "right" and solid[y][x % S]
        return solid[y][x]

    out = g.copy()
    for x in range(S):
        for y in range(S):
            if solid[y][x] and not (is_solid(x, y - 1) and is_solid(x - 1, y) and is_solid(x + 1, y)):
                out.c[y][x] = "K"
    if side:
        edge_side(out, side, start=0)
    return out


def edge_side(g, side, start=0):
    """Outline and light the outer face of an end piece below its surface material."""
    x0, x1, fn = (0, 1, lighter) if side == "left" else (15, 14, darker)
    for y in range(start, S):
        if g.c[y][x0] in GROUND + "jk":
            g.c[y][x0] = "K"
            if g.c[y][x1] in GROUND:
                g.c[y][x1] = fn(g.c[y][x1])


# world 1: grass. Blade tips stick up out of a thick mat that hangs over the earth in drips.
W1_TOP = [2, 1, 2, 3, 2, 1, 0, 1, 2, 3, 2, 1, 2, 2, 1, 2]
W1_BOT = [7, 8, 7, 6, 6, 7, 8, 9, 8, 7, 6, 6, 7, 8, 8, 7]


def w1_colour(x, y, d, r):
    if r == 0:
        return "a"
    if d <= 1:
        return "d" if (x + y) % 3 else "c"
    if r == 1:
        return "b"
    return "c" if d <= 3 else "b"


def w1_deco(g, top, bot):
    # a few darker strokes between blades, and lit blade tips
    for x, y in [(3, 5), (9, 4), (13, 5), (6, 6), (0, 4)]:
        if top[x] < y < bot[x] - 1:
            g.c[y][x] = "a"
    for x in range(S):
        if top[x] + 1 < bot[x] and top[x] <= 1:
            g.c[top[x] + 1][x] = "d"


# world 2: sand with a gentle dune line, ripples, over layered sandstone.
W2_TOP = [1, 1, 1, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 1, 1, 1]
W2_BOT = [6, 6, 6, 7, 7, 7, 6, 6, 6, 6, 7, 7, 7, 7, 6, 6]


def w2_colour(x, y, d, r):
    if r == 0:
        return "a"
    if d == 1:
        return "d"
    if r == 1:
        return "b"
    return "c"


def w2_deco(g, top, bot):
    for x, y in [(1, 3), (2, 3), (8, 3), (9, 3), (13, 4), (14, 4)]:
        if top[x] + 1 < y < bot[x]:
            g.c[y][x] = "b"
    for x, y in [(5, 2), (11, 4)]:
        if top[x] + 1 < y < bot[x]:
            g.c[y][x] = "d"


# world 3: rounded snow lumps hanging over ice.
W3_TOP = [2, 1, 1, 0, 0, 1, 1, 2, 2, 1, 0, 0, 0, 1, 1, 2]
W3_BOT = [6, 7, 7, 7, 6, 6, 6, 5, 6, 7, 8, 8, 7, 7, 6, 6]


def w3_colour(x, y, d, r):
    if r == 0:
        return "a"
    if r == 1:
        return "b"
    if d <= 2:
        return "d"
    return "c"


def w3_deco(g, top, bot):
    for x, y in [(4, 3), (11, 3)]:
        if top[x] + 1 < y < bot[x] - 1:
            g.c[y][x] = "c"


# world 4: a lit stone rim with tufts of glowing moss.
W4_TOP = [2, 2, 1, 1, 2, 2, 2, 2, 1, 2, 2, 2, 2, 1, 1, 2]
W4_BOT = [6, 6, 6, 5, 5, 6, 6, 6, 6, 5, 5, 6, 6, 6, 6, 6]


def w4_colour(x, y, d, r):
    if r == 0:
        return "a"
    if d == 1:
        return "d"
    if d == 2:
        return "c"
    return "b"


def w4_deco(g, top, bot):
    # clumps of glowing moss sitting on the rim: (first x, last x)
    for x0, x1 in [(2, 6), (11, 13)]:
        for x in range(x0, x1 + 1):
            edge = x in (x0, x1)
            t = top[x] - (0 if edge else 1)
            top[x] = t
            depth = 2 if edge else 3 + (x % 2)
            for y in range(t, min(S, t + depth)):
                dd = y - t
                g.c[y][x] = "x" if dd == 0 else ("w" if dd < depth - 1 else "v")


# world 5: flat floor slabs with joints, over dark castle brick.
W5_TOP = [0] * S
W5_BOT = [6] * S


def w5_colour(x, y, d, r):
    xx = x % 8
    if r == 0:
        return "K"
    if xx == 7:
        return "a"
    if d == 1:
        return "d" if xx != 0 else "c"
    if r == 1:
        return "a" if xx != 0 else "b"
    return "c" if xx == 0 else "b"


def w5_deco(g, top, bot):
    for x, y in [(3, 3), (11, 2), (12, 4)]:
        g.c[y][x] = "c"


WORLD_SURFACE = {
    1: (fill_dirt, W1_TOP, W1_BOT, w1_colour, w1_deco),
    2: (fill_strata, W2_TOP, W2_BOT, w2_colour, w2_deco),
    3: (fill_ice, W3_TOP, W3_BOT, w3_colour, w3_deco),
    4: (fill_cobble, W4_TOP, W4_BOT, w4_colour, w4_deco),
    5: (fill_bricks, W5_TOP, W5_BOT, w5_colour, w5_deco),
}


# ---------------------------------------------------------------- walls (stand alone, stack in a grid)

def bevel_block(body="o"):
    g = Grid(S, S, body)
    for i in range(S):
        g.c[0][i] = g.c[S - 1][i] = g.c[i][0] = g.c[i][S - 1] = "K"
    for i in range(1, S - 1):
        g.c[1][i] = "q" if i < S - 2 else "p"
        g.c[i][1] = "q" if i < S - 2 else "n"
        g.c[S - 2][i] = "n"
        g.c[i][S - 2] = "n"
    g.c[1][1] = "q"
    g.c[S - 2][1] = "n"
    g.c[1][S - 2] = "p"
    return g


def wall_bricks(rows_of_bricks):
    """Bricks inside an outlined block: each entry is (top row, bottom row, [x of joints])."""
    g = Grid(S, S, "o")
    for i in range(S):
        g.c[0][i] = g.c[S - 1][i] = g.c[i][0] = g.c[i][S - 1] = "K"
    for y0, y1, joints in rows_of_bricks:
        edges = [0] + joints + [S - 1]
        for a, b in zip(edges, edges[1:]):
            for x in range(a + 1, b):
                for y in range(y0, y1 + 1):
                    if y == y0:
                        ch = "q" if x < b - 1 else "p"
                    elif y == y1:
                        ch = "n"
                    elif x == a + 1:
                        ch = "p"
                    elif x == b - 1:
                        ch = "n"
                    else:
                        ch = "o"
                    g.c[y][x] = ch
            if b < S - 1:
                for y in range(y0, y1 + 1):
                    g.c[y][b] = "m"
        if y1 + 1 < S - 1:
            for x in range(1, S - 1):
                g.c[y1 + 1][x] = "m"
    return g


def wall_w1():
    g = wall_bricks([(1, 4, [7]), (6, 9, [3, 11]), (11, 14, [7])])
    for x, y in [(4, 3), (12, 8), (9, 13)]:
        g.c[y][x] = "p"
    return g


def wall_w2():
    g = bevel_block()
    # a carved square with a sun disc in it
    for i in range(3, 13):
        g.c[3][i] = "n"
        g.c[i][3] = "n"
        g.c[12][i] = "p"
        g.c[i][12] = "p"
    g.c[3][12] = "o"
    g.c[12][3] = "o"
    g.stamp(5, 5, [
        "..nn..",
        ".nopp.",
        "nooopp",
        "nooopp",
        ".noop.",
        "..pp..",
    ])
    return g


def wall_w3():
    g = bevel_block()
    # glassy shine: two diagonal streaks near the lit corner, a faint crack near the dark one
    for i in range(0, 6):
        g.set(3 + i, 8 - i, "q")
        g.set(4 + i, 8 - i, "p")
    for i in range(0, 3):
        g.set(3 + i, 11 - i, "p")
    for x, y in [(9, 10), (10, 11), (11, 11), (12, 12), (10, 12)]:
        g.set(x, y, "n")
    g.c[2][2] = "q"
    g.c[2][3] = "q"
    g.c[3][2] = "q"
    return g


def wall_w4():
    g = wall_bricks([(1, 7, []), (9, 14, [6])])
    for x, y in [(10, 3), (11, 4), (11, 5), (12, 6), (4, 11), (3, 12)]:
        g.c[y][x] = "n"
    for x, y in [(9, 3), (10, 5), (3, 11)]:
        g.c[y][x] = "p"
    g.c[4][12] = "p"
    g.c[10][9] = "q"
    return g


def wall_w5():
    g = wall_bricks([(1, 3, [9]), (5, 8, [4, 12]), (10, 14, [7])])
    for x, y in [(5, 2), (10, 7), (3, 12)]:
        g.c[y][x] = "n"
    # a hairline crack with a faint glow behind it
    g.c[12][11] = "j"
    g.c[13][12] = "j"
    g.c[11][11] = "m"
    return g


WALLS = {1: wall_w1, 2: wall_w2, 3: wall_w3, 4: wall_w4, 5: wall_w5}


# ---------------------------------------------------------------- one-way planks (top 6 rows catch)

def plank():
    g = Grid(S, S)
    for x in range(S):
        g.c[0][x] = "K"
        g.c[1][x] = "u"
        g.c[2][x] = "t"
        g.c[3][x] = "t"
        g.c[4][x] = "s"
        g.c[5][x] = "K"
    # grain and the joint between two planks
    for x, y in [(3, 2), (4, 2), (5, 2), (10, 3), (11, 3), (12, 3), (7, 3)]:
        g.c[y][x] = "s"
    for y in range(1, 5):
        g.c[y][15] = "r"
    g.c[1][0] = "u"
    # nails
    g.c[2][2] = "r"
    g.c[2][13] = "r"
    # small brackets under each plank end
    g.stamp(1, 6, ["KsK", ".K."])
    g.stamp(12, 6, ["KsK", ".K."])
    return g


def oneway_w1():
    return plank()


def oneway_w2():
    g = plank()
    # rope lashings instead of brackets, the loose ends hanging below
    g.stamp(1, 6, ["...", "..."], skip="")
    g.stamp(12, 6, ["...", "..."], skip="")
    for x0 in (2, 12):
        for y in range(1, 5):
            g.c[y][x0] = "d" if y % 2 else "b"
            g.c[y][x0 + 1] = "c" if y % 2 else "a"
        g.c[0][x0] = g.c[0][x0 + 1] = "K"
        g.c[6][x0] = "b"
        g.c[7][x0] = "a"
        g.c[6][x0 + 1] = "a"
    return g


def oneway_w3():
    g = plank()
    # a cap of snow on the plank and icicles below it
    for x in range(S):
        g.c[0][x] = "K"
        g.c[1][x] = "d"
    for x in (2, 3, 4, 8, 9, 13, 14):
        g.c[2][x] = "c" if x not in (3, 9) else "b"
    g.stamp(1, 6, ["...", "..."], skip="")
    g.stamp(12, 6, ["...", "..."], skip="")
    for x, length in [(3, 3), (7, 2), (11, 4), (14, 2)]:
        for y in range(6, 6 + length):
            g.c[y][x] = "q" if y < 6 + length - 1 else "p"
        if length > 2:
            g.c[6][x + 1] = "o"
    return g


def oneway_w4():
    g = plank()
    # iron bands with rivets
    for x0 in (3, 11):
        for y in range(1, 5):
            g.c[y][x0] = "n" if y > 1 else "q"
            g.c[y][x0 + 1] = "o" if y > 1 else "q"
        g.c[3][x0 + 1] = "q"
    g.c[2][2] = "t"
    g.c[2][13] = "t"
    return g


def oneway_w5():
    # an iron deck plate with rivets, held by brackets like the wooden planks
    g = plank()
    for x in range(S):
        g.c[1][x] = "u"
        g.c[2][x] = "t"
        g.c[3][x] = "t"
        g.c[4][x] = "s"
    for x in (3, 7, 11):
        g.c[2][x] = "u"
        g.c[3][x] = "r"
    for y in range(1, 5):
        g.c[y][15] = "r"
    g.c[1][15] = "t"
    return g


ONEWAYS = {1: oneway_w1, 2: oneway_w2, 3: oneway_w3, 4: oneway_w4, 5: oneway_w5}


def world_tiles(w):
    """(name, grid, mask or None) of every tile of world w."""
    fill_fn, top, bot, colour, deco = WORLD_SURFACE[w]
    fill = fill_fn()
    out = []
    out.append(("ground_top_w%d" % w, surface_tile(fill, top, bot, colour, deco=deco), None))
    f = fill.copy()
    out.append(("ground_fill_w%d" % w, f, None))
    out.append(("wall_w%d" % w, WALLS[w](), None))
    out.append(("oneway_w%d" % w, ONEWAYS[w](), (0, 0, 16, 6)))
    out.append(("ground_top_left_w%d" % w, surface_tile(fill, top, bot, colour, side="left", deco=deco), None))
    out.append(("ground_top_right_w%d" % w, surface_tile(fill, top, bot, colour, side="right", deco=deco), None))
    for side in ("left", "right"):
        g = fill.copy()
        edge_side(g, side)
        out.append(("ground_fill_%s_w%d" % (side, w), g, None))
    return out
