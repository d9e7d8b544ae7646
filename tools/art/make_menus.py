#!/usr/bin/env python3
"""Builds assets/sprites/menus.spr: the front end's pictures.

`title` (the logo), `single_player` (PLAY), the character cards `select_nerlo` and `select_rummo`,
the world cards `confirm` and their locked twins `lock` (frame W - 1 for world W), the unlock dialog
`unlockworld`, the round `previous`, `next`, `exit` and `gotoshop` buttons.

Everything is drawn here in colours rather than palette letters: a picture is a grid of RRGGBB
strings ('.' is transparent, 'K' the outline ink), and each sprite gets its own palette, lettered
when the file is written. That lets the cards borrow pixels from the other art as it stands: the
characters come from make_characters.py, the scenes from the worlds' backgrounds and ground tiles
as they are in assets/sprites/, the panel and buttons of the dialog from make_continue.py, so the
dialog keeps the continue offer's layout and touch boxes to the pixel.

Words (the logo, PLAY, the world numbers) use a 5x7 block font drawn below, blown up per pixel.

Run it from anywhere: python3 tools/art/make_menus.py
"""
import math
import os

import drawing
import make_characters
import make_continue
import make_ui
import sprfile
from drawing import blank, centre_on_face, put, stamp
from sprfile import SPRITES

# The sprite files this script reads: the hand-made shared palettes, and what make_art.py writes
# (the worlds' palettes, tiles and backgrounds the cards borrow), so tools/regenerate.py runs this
# script in a stage after make_art.py's.
READS = ("00_palettes.spr", "10_palettes_worlds.spr", "tiles.spr", "backgrounds.spr")

INK = "1b1b2e"  # the outline ink K of the `base` palette
WHITE = "ffffff"

# ---------------------------------------------------------------------------------------------
# Reading the art that is already there


def read_spr(path):
    """Palettes and sprites of a sprite file: {name: {char: hex}}, {name: (frames, palette)} where a
    sprite's palette is its own entries over the ones it uses (the loader's lookup order)."""
    palettes, sprites = {}, {}
    mode, name, cur, frames, uses, local, rows = "top", None, None, [], [], {}, []
    with open(path) as f:
        for raw in f:
            line = raw.split("#", 1)[0].rstrip()
            if not line.strip():
                continue
            words = line.split()
            if mode == "palette":
                if words[0] == "end":
                    mode = "sprite" if name else "top"
                else:
                    cur[words[0]] = words[1][:6] if words[1] != "transparent" else "."
                continue
            if mode == "frame":
                if words[0] == "end":
                    frames.append(rows)
                    mode = "sprite"
                else:
                    rows.append(line.strip())
                continue
            key = words[0]
            if key == "palette" and name is None:
                cur = palettes.setdefault(words[1], {})
                mode = "palette"
            elif key == "palette":
                cur = local
                mode = "palette"
            elif key == "sprite":
                name, frames, uses, local = words[1], [], [], {}
                mode = "sprite"
            elif key == "use":
                uses = words[1:]
            elif key == "frame":
                rows = []
                mode = "frame"
            elif key == "endsprite":
                pal = {}
                for u in reversed(uses):
                    pal.update(palettes.get(u, {}))
                pal.update(local)
                sprites[name] = (frames, pal)
                name = None
                mode = "top"
    return palettes, sprites


def sprite_path(filename):
    if filename not in READS:
        raise SystemExit("make_menus.py reads %s: add it to READS, after what writes it" % filename)
    return os.path.join(SPRITES, filename)


def all_palettes():
    out = {}
    for fn in ("00_palettes.spr", "10_palettes_worlds.spr"):
        out.update(read_spr(sprite_path(fn))[0])
    return out


def sprite_pixels(filename, name, frame=0):
    """A frame of an existing sprite as a colour grid."""
    pals = all_palettes()
    path = sprite_path(filename)
    # the file's sprites may use palettes of earlier files: read with those known
    _, sprites = read_spr_with(path, pals)
    frames, pal = sprites[name]
    return colourise(frames[frame], pal)


def read_spr_with(path, known):
    pals, sprites = read_spr(path)
    if not sprites:
        return pals, sprites
    # read_spr resolved `use` only against its own file; redo against everything known
    merged = dict(known)
    merged.update(pals)
    out = {}
    text_uses = {}
    name = None
    with open(path) as f:
        for raw in f:
            words = raw.split("#", 1)[0].split()
            if not words:
                continue
            if words[0] == "sprite":
                name = words[1]
            elif words[0] == "use" and name:
                text_uses[name] = words[1:]
    for n, (frames, pal) in sprites.items():
        full = {}
        for u in reversed(text_uses.get(n, [])):
            full.update(merged.get(u, {}))
        full.update(pal)
        out[n] = (frames, full)
    return pals, out


def colourise(rows, pal):
    out = []
    for row in rows:
        r = []
        for ch in row:
            hx = pal.get(ch, ".")
            r.append("K" if hx == INK else hx)
        out.append(r)
    return out


# ---------------------------------------------------------------------------------------------
# Drawing helpers on colour grids


def hexrgb(h):
    return int(h[0:2], 16), int(h[2:4], 16), int(h[4:6], 16)


def rgbhex(r, g, b):
    return "%02x%02x%02x" % tuple(max(0, min(255, int(round(v)))) for v in (r, g, b))


def mix(a, b, t):
    ra, ga, ba = hexrgb(INK if a == "K" else a)
    rb, gb, bb = hexrgb(INK if b == "K" else b)
    return rgbhex(ra + (rb - ra) * t, ga + (gb - ga) * t, ba + (bb - ba) * t)


def outline(img, pixels, colour="K", thick=1):
    """Rings of ink around a set of pixels, thick pixels wide, over whatever lies outside it."""
    grown = set(pixels)
    straight = ((1, 0), (-1, 0), (0, 1), (0, -1))
    diagonal = straight + ((1, 1), (-1, -1), (1, -1), (-1, 1))
    for ring_no in range(thick):
        ring = set()
        # the first ring hugs the shape; later ones go round corners too, so a thick edge stays
        # square rather than notched
        for (x, y) in grown:
            for dx, dy in straight if ring_no == 0 else diagonal:
                q = (x + dx, y + dy)
                if q not in grown:
                    ring.add(q)
        for (x, y) in ring:
            put(img, x, y, colour)
        grown |= ring
    return grown


def quantise(img, w, h):
    return [row[:w] + ["."] * (w - len(row)) for row in img[:h]]


# ---------------------------------------------------------------------------------------------
# The block font: 5x7, '#' is ink of the letter

FONT = {
    "N": ["#...#", "##..#", "#.#.#", "#.#.#", "#.#.#", "#..##", "#...#"],
    "E": ["#####", "#....", "#....", "####.", "#....", "#....", "#####"],
    "R": ["####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"],
    "L": ["#....", "#....", "#....", "#....", "#....", "#....", "#####"],
    "O": [".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."],
    "U": ["#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."],
    "M": ["#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"],
    "P": ["####.", "#...#", "#...#", "####.", "#....", "#....", "#...."],
    "A": [".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"],
    "Y": ["#...#", "#...#", ".#.#.", "..#..", "..#..", "..#..", "..#.."],
    "&": [".##..", "#..#.", "#.#..", ".#...", "#.#.#", "#..#.", ".##.#"],
    "1": ["..#..", ".##..", "#.#..", "..#..", "..#..", "..#..", "#####"],
    "2": [".###.", "#...#", "....#", "..##.", ".#...", "#....", "#####"],
    "3": ["####.", "....#", "....#", ".###.", "....#", "....#", "####."],
    "4": ["...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#."],
    "5": ["#####", "#....", "####.", "....#", "....#", "#...#", ".###."],
}


def glyph_pixels(ch, sx, sy, ox, oy):
    """The pixels of a letter blown up to sx by sy per font pixel, top left at (ox, oy). sx may
    also be a list of column widths, so the stems of a logo letter can be bolder than its middle."""
    widths = list(sx) if isinstance(sx, (list, tuple)) else [sx] * 5
    starts = [sum(widths[:i]) for i in range(5)]
    out = set()
    for y, row in enumerate(FONT[ch]):
        for x, c in enumerate(row):
            if c == "#":
                for j in range(sy):
                    for i in range(widths[x]):
                        out.add((ox + starts[x] + i, oy + y * sy + j))
    return out


def shade_letter(img, pixels, ramp, top, height, glint=True):
    """A letter face: the top third in the light shades, the rest darkening downwards, with the
    lower edge of every stroke in the shadow shade so the strokes read as rounded bars.
    ramp = (highlight, light, base, shadow)."""
    hi, light, base, shadow = ramp
    for (x, y) in pixels:
        t = (y - top) / float(height)
        c = light if t < 0.4 else base
        if (x, y + 1) not in pixels:
            c = shadow
        elif (x, y - 1) not in pixels:
            c = hi
        elif t > 0.8:
            c = shadow if (x, y + 2) not in pixels else base
        img[y][x] = c
    if glint:
        # a white glint at the top left of each stroke that starts a row
        for (x, y) in pixels:
            if (x, y - 1) not in pixels and (x - 1, y) not in pixels and (x + 1, y) in pixels:
                img[y][x] = WHITE


# ---------------------------------------------------------------------------------------------
# Colours

NERLO_RED = ("ffb0a4", "ff7b6b", "e23a36", "ad1f2d", "6e1224")
RUMMO_GREEN = ("d8ffa8", "a3ee73", "55bb3e", "2f8431", "1c5322")
GOLD = ("fff6b8", "fff07a", "f6c431", "d0891c", "8c5912")
BTN_GREEN = ("8ae884", "3fbc4c", "24813a", "14502a")      # light, base, shadow, rim: as on the continue
BTN_RED = ("ff8a78", "e8453c", "b4232c", "6e1224")
BTN_BLUE = ("8fc4ff", "3c83e6", "2a5bb0", "1b3a78")
BTN_GOLD = ("fff07a", "f6c431", "d0891c", "8c5912")

# the navy panel of the continue offer
PANEL = {k: v for k, v in make_continue.PALETTE}


def cont(ch):
    """A letter of the continue offer's palette as a colour."""
    if ch == ".":
        return "."
    if ch == "K":
        return "K"
    if ch == "W":
        return WHITE
    return PANEL[ch]


# ---------------------------------------------------------------------------------------------
# The logo


def title():
    W, H = 160, 40
    img = blank(W, H)
    sx, sy = (3, 2, 2, 2, 3), 3
    gw, gap, space = sum(sx), 2, 5
    words = [("NERLO", NERLO_RED), ("&", GOLD), ("RUMMO", RUMMO_GREEN)]
    total = sum(len(w) * gw + (len(w) - 1) * gap for w, _ in words if w != "&") + 10 + space * 2
    x = (W - total) // 2
    top = 10
    letters = []   # (pixels, ramp, top)
    for wi, (word, ramp) in enumerate(words):
        for i, ch in enumerate(word):
            # a gentle arch across the whole logo, the middle highest
            mid = x + gw / 2.0 - W / 2.0
            lift = int(round(2.2 * math.cos(mid / (W / 2.0) * math.pi / 2) ** 2))
            oy = top + 2 - lift
            if ch == "&":
                # the ampersand is smaller and sits low, between the two names
                px = glyph_pixels(ch, 2, 2, x, oy + 7)
                letters.append((px, ramp, oy + 7, 14))
                x += 10 + gap
                continue
            else:
                letters.append((glyph_pixels(ch, sx, sy, x, oy), ramp, oy, 21))
            x += gw + gap
        x += space - gap
    face = set()
    for px, _, _, _ in letters:
        face |= px
    # the letters stand on a block of their own deepest shade, three pixels deep
    for px, ramp, _, _ in letters:
        for (lx, ly) in px:
            for d in (1, 2, 3):
                q = (lx, ly + d)
                if q not in face:
                    img[q[1]][q[0]] = ramp[4] if d < 3 else mix(ramp[4], INK, 0.35)
    body = {(x_, y_) for y_ in range(H) for x_ in range(W) if img[y_][x_] != "."} | face
    outline(img, body, "K", 2)
    for px, ramp, t, h in letters:
        shade_letter(img, px, ramp[:4], t, h)
    # a star over the first name and a sparkle after the second
    star(img, 6, 1)
    sparkle(img, 149, 3)
    return quantise(img, W, H)


STAR = [
    ".....K.....",
    "....KhK....",
    "....KhK....",
    "...KhhbK...",
    "KKKKhhbKKKK",
    "KhhhhhbbbbK",
    ".KhhhbbbbK.",
    "..KhbbbbK..",
    ".KhbbKbbdK.",
    ".KhbK.KbdK.",
    "KbbK...KddK",
    "KKK.....KKK",
]


def star(img, ox, oy):
    cmap = {"K": "K", "h": GOLD[1], "b": GOLD[2], "d": GOLD[3]}
    stamp(img, [[cmap.get(c, ".") for c in r] for r in STAR], ox, oy)
    put(img, ox + 5, oy + 2, WHITE)


def sparkle(img, ox, oy):
    rows = ["...K...", "..KWK..", "KKKWKKK", "KWWWWWK", "KKKWKKK", "..KWK..", "...K..."]
    stamp(img, [[{"K": "K", "W": GOLD[0]}.get(c, ".") for c in r] for r in rows], ox, oy)
    put(img, ox + 3, oy + 3, WHITE)


# ---------------------------------------------------------------------------------------------
# Buttons shaped like the continue offer's


def pill(w, h, colours, profile=(4, 2, 1, 1), rim_rows=3):
    """A raised rounded button of any size, in the continue offer's manner: an outline, a face lit
    from the top left standing on a darker rim."""
    light, base, shade, rim = colours
    body = drawing.rounded(w, h, list(profile))
    face = drawing.rounded(w, h - rim_rows, list(profile))
    img = blank(w, h)
    db = drawing.depths(body)
    df = drawing.depths(face)
    for p, dep in db.items():
        x, y = p
        if dep == 0:
            img[y][x] = "K"
        elif p in df and df[p] > 0:
            s = drawing.side(df, p)
            if df[p] == 1:
                c = {"lit": light, "shade": shade, "mid": base}[s]
                if s == "mid":
                    c = light if y < h // 2 else shade
                img[y][x] = c
            else:
                img[y][x] = base
        elif p in df:
            img[y][x] = rim if y > 2 else shade
        else:
            img[y][x] = rim
    return img


def single_player():
    W, H = 68, 22
    img = pill(W, H, BTN_GREEN)
    # a gloss along the top of the face
    for x in range(6, W - 6):
        if img[2][x] == BTN_GREEN[1]:
            img[2][x] = mix(BTN_GREEN[1], BTN_GREEN[0], 0.6)
    tri = set()
    for i, n in enumerate((1, 2, 3, 4, 5, 6, 7, 6, 5, 4, 3, 2, 1)):
        for j in range(n):
            tri.add((7 + j, 3 + i))
    text = set()
    x = 18
    for ch in "PLAY":
        text |= glyph_pixels(ch, 2, 2, x, 3)
        x += 12
    shape = tri | text
    # a dark edge round the white, so it stays crisp on the bright green
    for (px, py) in shape:
        for dx, dy in ((1, 0), (-1, 0), (0, -1), (0, 1), (1, 1)):
            q = (px + dx, py + dy)
            if q not in shape:
                put(img, q[0], q[1], BTN_GREEN[3])
    for (px, py) in shape:
        put(img, px, py, WHITE if (px, py + 1) in shape else "d9f7d2")
    return img


# ---------------------------------------------------------------------------------------------
# Cards: the navy panel of the continue offer at card size, with a window for a picture


def card(w, h, profile):
    img = blank(w, h)
    shape = drawing.rounded(w, h, list(profile))
    d = drawing.depths(shape)
    window = set()
    for (x, y), dep in d.items():
        s = drawing.side(d, (x, y))
        if dep == 0:
            c = "K"
        elif dep <= 2:
            c = {"lit": "L" if dep == 1 else "l", "shade": "m" if dep == 2 else "M", "mid": "l"}[s]
        elif dep == 3:
            c = "k"
        else:
            c = "P"
            window.add((x, y))
        img[y][x] = cont(c)
    return img, window


def sky(img, window, bands):
    """Horizontal bands of sky, top to bottom, with a one-pixel dither between neighbours."""
    ys = sorted({y for _, y in window})
    y0, y1 = ys[0], ys[-1]
    n = len(bands)
    for (x, y) in window:
        t = (y - y0) / float(y1 - y0 + 1) * n
        i = int(t)
        frac = t - i
        if frac < 0.18 and i > 0 and (x + y) % 2 == 0:
            i -= 1
        img[y][x] = bands[min(i, n - 1)]


def inset(img, window):
    """The frame's shadow falls on the top and left of the window."""
    for (x, y) in window:
        if (x, y - 1) not in window or (x - 1, y) not in window:
            img[y][x] = PANEL["q"]


def reduce_colours(frames, budget):
    """Keeps a sprite's palette within the letters there are: in each frame, beyond the colours
    every frame shares, the rarest colour is folded into its nearest neighbour until at most
    `budget` of its own are left."""
    counts = []
    for f in frames:
        c = {}
        for row in f:
            for p in row:
                if p not in (".", "K"):
                    c[p] = c.get(p, 0) + 1
        counts.append(c)
    shared = set(counts[0])
    for c in counts[1:]:
        shared &= set(c)

    def dist(a, b):
        ra, ga, ba = hexrgb(a)
        rb, gb, bb = hexrgb(b)
        return (ra - rb) ** 2 * 3 + (ga - gb) ** 2 * 4 + (ba - bb) ** 2 * 2

    for f, c in zip(frames, counts):
        mapping = {}
        own = [p for p in c if p not in shared]
        while len(own) > budget:
            rare = min(own, key=lambda p: c[p])
            own.remove(rare)
            near = min(own + list(shared), key=lambda p: dist(p, rare))
            mapping[rare] = near
            c[near] = c.get(near, 0) + c.pop(rare)
            for k, v in mapping.items():
                if v == rare:
                    mapping[k] = near
        for row in f:
            for i, p in enumerate(row):
                if p in mapping:
                    row[i] = mapping[p]
    return frames


def character_card(look, palette_name):
    W, H = 40, 44
    pal = all_palettes()
    cpal = dict(pal["base"])
    cpal.update(pal[palette_name])
    frames = []
    for k in range(4):
        img, window = card(W, H, (4, 2, 1, 1))
        sky(img, window, ["4f8fd6", "6aa5e2", "86bbec", "a3cff2", "b8dcd8"])
        # a cloud drifting behind
        for (cx, cy, r) in ((12, 11, 2.6), (15, 10, 3.2), (19, 11, 2.4)):
            for y in range(H):
                for x in range(W):
                    if (x, y) in window and math.hypot(x + 0.5 - cx, (y + 0.5 - cy) * 1.3) <= r:
                        img[y][x] = "eef6fb" if y < cy else "c6dcef"
        ground = sprite_pixels("tiles.spr", "ground_top_w1")
        for y in range(H):
            for x in range(W):
                if (x, y) in window and y >= 33:
                    c = ground[y - 33][(x + 3 * k) % 16]
                    if c != ".":
                        img[y][x] = c
        # speed lines trailing the runner, moving back a little each frame
        for (ly, lx, ln) in ((17, 5, 5), (22, 3, 6), (27, 6, 4)):
            sx = lx - (k * 2) % 4
            for i in range(ln):
                if (sx + i, ly) in window:
                    img[ly][sx + i] = "eef6fb"
        pose = make_characters.run_pose(look, k, frames=4)
        fig = make_characters.draw(look, pose)
        stamp(img, colourise(fig, cpal), 4, 5)
        inset(img, window)
        frames.append(img)
    return frames


# ---------------------------------------------------------------------------------------------
# World cards

# where each world's background is cut from: the top left of a 104 x 104 piece, shown halved
BG_CUT = {1: (30, 76), 2: (150, 60), 3: (150, 70), 4: (62, 2), 5: (135, 40)}
DIGITS = "12345"


def downsample(src, x0, y0, w, h):
    """Halves a region of a picture: each pixel takes the commonest colour of its 2x2 block,
    the top left one on a tie, so thin bright details (stars, windows) survive."""
    out = blank(w // 2, h // 2)
    for y in range(h // 2):
        for x in range(w // 2):
            block = [src[y0 + 2 * y + j][x0 + 2 * x + i] for j in (0, 1) for i in (0, 1)]
            best = max(block, key=lambda c: (block.count(c), -block.index(c)))
            out[y][x] = best
    return out


def world_scene(world, numbered=True):
    """A world card: its background, its ground and, unless the padlock carries it, its number."""
    W = H = 60
    img, window = card(W, H, (5, 3, 2, 1, 1))
    bg = sprite_pixels("backgrounds.spr", "bg_world%d" % world)
    cx, cy = BG_CUT[world]
    small = downsample(bg, cx, cy, 104, 104)
    for (x, y) in window:
        img[y][x] = small[y - 4][x - 4]
    ground_top = sprite_pixels("tiles.spr", "ground_top_w%d" % world)
    ground_fill = sprite_pixels("tiles.spr", "ground_fill_w%d" % world)
    gy = 44
    for (x, y) in window:
        if y >= gy:
            src = ground_top if y - gy < 16 else ground_fill
            c = src[(y - gy) % 16][(x - 4) % 16]
            if c != ".":
                img[y][x] = c
    WORLD_EXTRAS[world](img, window)
    if not numbered:
        inset(img, window)
        return img
    # the number: big white with a shadow line and a thick ink edge, standing in the sky
    digit = glyph_pixels(DIGITS[world - 1], 3, 3, 23, 13)
    body = set(digit)
    for (x, y) in digit:
        body.add((x, y + 1))
        body.add((x, y + 2))
    for (x, y) in body:
        if (x, y) not in digit:
            img[y][x] = "5d6580"
    outline(img, body, "K", 2)
    for (x, y) in digit:
        c = WHITE
        if (x, y + 1) not in digit:
            c = "c3cad8"
        elif (x, y - 1) not in digit:
            c = WHITE
        elif y > 28:
            c = "e9edf5"
        img[y][x] = c
    inset(img, window)
    return img


def lava(img, window):
    """World 5: the castle floor breaks off into a lava pit that lights the air above it."""
    x0 = 38
    for (x, y) in window:
        if x < x0 - 1:
            continue
        if y >= 44:
            if x == x0 - 1:
                img[y][x] = "K"   # the cut end of the floor
                continue
            wave = 47 + (1 if (x // 3) % 2 else 0)
            if y < wave:
                img[y][x] = "7a2a1c"   # the pit's far wall, glowing
            elif y == wave:
                img[y][x] = "ffe08a"
            elif y <= wave + 2:
                img[y][x] = "ffb43c"
            elif y <= wave + 5:
                img[y][x] = "ff6a1e"
            else:
                img[y][x] = "c8421a"
        elif y >= 38 and x >= x0:
            img[y][x] = mix(img[y][x], "ff6a1e", 0.18 * (y - 37))
    for (x, y) in ((44, 43), (49, 41), (50, 44), (53, 42)):
        if (x, y) in window:
            img[y][x] = "ffb43c"


def cactus(img, window):
    """World 2: a cactus on the dune."""
    rows = [
        "..KK....",
        ".KgGK...",
        ".KgGK.K.",
        "KKgGKKgK",
        "KgKgGKgK",
        "KggggGGK",
        ".KKgGKK.",
        "...KgGK.",
        "...KgGK.",
        "...KgGK.",
    ]
    cmap = {"K": "K", "g": "5aa05a", "G": "2f6e3e"}
    stamp(img, [[cmap.get(c, ".") for c in r] for r in rows], 43, 34)


def tree(img, window):
    """World 1: a round tree on the meadow."""
    for y in range(30, 44):
        for x in range(38, 52):
            d = math.hypot(x + 0.5 - 45, (y + 0.5 - 36) * 1.1)
            if d <= 5.4:
                img[y][x] = "b4ec6e" if (x < 44 and y < 35) else ("72c94a" if d < 4.2 else "44a23a")
            elif d <= 6.4:
                img[y][x] = "K"
    for y in range(41, 45):
        for x in (44, 45):
            img[y][x] = "8e5432" if x == 44 else "6b3d24"
        img[y][43] = "K"
        img[y][46] = "K"


def pine(img, window):
    """World 3: a snowy pine."""
    rows = [
        "....K....",
        "...KwK...",
        "...KgK...",
        "..KwggK..",
        "..KgggK..",
        ".KwwgggK.",
        ".KgggggK.",
        "KwwwgggdK",
        "KKKKbKKKK",
        "....bK...",
    ]
    cmap = {"K": "K", "w": "eef6ff", "g": "3f8a6e", "d": "2a5e50", "b": "6a4a3c"}
    stamp(img, [[cmap.get(c, ".") for c in r] for r in rows], 42, 35)


def crystals(img, window):
    """World 4: glowing crystals growing from the cave floor."""
    rows = [
        "...K.......",
        "..KzK......",
        "..KzyK..K..",
        ".KzyyK.KzK.",
        ".KzyyKKzyK.",
        "KzyyyKzyyK.",
        "KzyybKzybK.",
        "KKKKKKKKKKK",
    ]
    cmap = {"K": "K", "z": "c6f6ff", "y": "4fd6f0", "b": "2f97b0"}
    stamp(img, [[cmap.get(c, ".") for c in r] for r in rows], 41, 37)


WORLD_EXTRAS = {1: tree, 2: cactus, 3: pine, 4: crystals, 5: lava}


def confirm():
    return reduce_colours([world_scene(w) for w in range(1, 6)], 14)


def greyed(img):
    """A card gone cold: every colour pulled to a dark blue-grey of its own brightness."""
    out = blank(len(img[0]), len(img))
    for y, row in enumerate(img):
        for x, c in enumerate(row):
            if c in (".", "K"):
                out[y][x] = c
                continue
            r, g, b = hexrgb(c)
            v = (0.3 * r + 0.59 * g + 0.11 * b) / 255.0
            v = round((0.12 + v * 0.45) * 12) / 12.0   # a few steps only: the five cards share them
            out[y][x] = rgbhex(v * 200, v * 210, v * 245)
    return out


def padlock(img, cx, top, number):
    """A big gold padlock with a steel shackle; the world's number is stamped in its body."""
    # the shackle: a thick steel arch
    sh = set()
    for y in range(top, top + 14):
        for x in range(cx - 9, cx + 10):
            dx, dy = x + 0.5 - cx, y + 0.5 - (top + 8)
            if dy < 0:
                d = math.hypot(dx, dy)
                if 4.5 <= d <= 8.5:
                    sh.add((x, y))
            elif 4.5 <= abs(dx) <= 8.5:
                sh.add((x, y))
    outline(img, sh, "K", 1)
    for (x, y) in sh:
        dx = x + 0.5 - cx
        dy = y + 0.5 - (top + 8)
        d = math.hypot(dx, min(dy, 0))
        if d < 5.6 or abs(dx) < 5.6 and dy >= 0:
            c = "8f98ad"
        elif d > 7.4 or abs(dx) > 7.4 and dy >= 0:
            c = "5d6580"
        else:
            c = "e9edf5" if dx < 0 else "c3cad8"
        img[y][x] = c
    # the body
    bx0, bx1, by0, by1 = cx - 12, cx + 12, top + 13, top + 33
    body = {(x, y) for y in range(by0, by1) for x in range(bx0, bx1)
            if not ((x in (bx0, bx1 - 1)) and (y in (by0, by1 - 1)))}
    outline(img, body, "K", 2)
    for (x, y) in body:
        if y == by0 or x == bx0:
            c = GOLD[1]
        elif y >= by1 - 2 or x == bx1 - 1:
            c = GOLD[3]
        elif y == by0 + 1:
            c = GOLD[1]
        else:
            c = GOLD[2]
        img[y][x] = c
    for x in range(bx0 + 1, bx1 - 1):
        img[by0 + 5][x] = GOLD[3]
        img[by0 + 6][x] = GOLD[1]
    digit = glyph_pixels(number, 2, 2, cx - 5, by0 + 4)
    # engraved: dark inside, lit on the lower right edge
    for (x, y) in digit:
        img[y][x] = GOLD[4]
    for (x, y) in digit:
        if (x + 1, y + 1) not in digit:
            put(img, x + 1, y + 1, GOLD[0])
    for (x, y) in digit:
        img[y][x] = GOLD[4]


def lock():
    frames = []
    for w in range(1, 6):
        base = world_scene(w, numbered=False)
        img = greyed(base)
        padlock(img, 30, 11, DIGITS[w - 1])
        frames.append(img)
    return frames


# ---------------------------------------------------------------------------------------------
# The unlock dialog: the continue offer's panel and buttons, other symbols


OPEN_LOCK = [
    "......WWWWW.",
    ".....WW...WW",
    ".....W.....W",
    ".....W.....W",
    ".....W......",
    ".....W......",
    "WWWWWWWWW...",
    "WWWWWWWWW...",
    "WWWW.WWWW...",
    "WWWW.WWWW...",
    "WWWWWWWWW...",
    "WWWWWWWWW...",
]


def small_lock():
    """A closed gold padlock for the badge's hollow."""
    rows = [
        "....KKKKK....",
        "...KvvvvvK...",
        "..KvK...KvK..",
        "..KvK...KVK..",
        "..KvK...KVK..",
        "KKKKKKKKKKKKK",
        "KhhhhhhhhhhbK",
        "KhbbbbbbbbbdK",
        "KhbbbKKKbbbdK",
        "KhbbbKKKbbbdK",
        "KhbbbbKbbbbdK",
        "KhbbbbKbbbbdK",
        "KbddddddddddK",
        "KKKKKKKKKKKKK",
    ]
    cmap = {"K": "K", "v": "c3cad8", "V": "8f98ad", "h": GOLD[1], "b": GOLD[2], "d": GOLD[3]}
    return [[cmap.get(c, ".") for c in r] for r in rows]


def from_letters(rows):
    return [[cont(c) for c in r] for r in rows]


def unlockworld():
    mc = make_continue
    frames = []
    for page in (0, 1):
        img = from_letters(["".join(r) for r in mc.panel()])
        stamp(img, from_letters(["".join(r) for r in mc.socket()]), mc.BADGE_BOX[0], mc.BADGE_BOX[1])
        if page == 0:
            stamp(img, from_letters(["".join(r) for r in mc.button("R", "r", "s", "S")]), mc.LEFT_BOX[0], mc.LEFT_BOX[1])
            centre_on_face(img, drawing.with_shadow(mc.CROSS, PANEL["s"], WHITE), mc.LEFT_BOX)
            stamp(img, from_letters(["".join(r) for r in mc.button("A", "a", "e", "E")]), mc.RIGHT_BOX[0], mc.RIGHT_BOX[1])
            centre_on_face(img, drawing.with_shadow(OPEN_LOCK, PANEL["e"], WHITE), mc.RIGHT_BOX)
            badge = small_lock()
        else:
            stamp(img, from_letters(["".join(r) for r in mc.button("B", "b", "n", "N")]), mc.LEFT_BOX[0], mc.LEFT_BOX[1])
            centre_on_face(img, drawing.with_shadow(mc.BACK, PANEL["n"], WHITE), mc.LEFT_BOX)
            stamp(img, from_letters(["".join(r) for r in mc.button("X", "x", "y", "Y")]), mc.RIGHT_BOX[0], mc.RIGHT_BOX[1])
            centre_on_face(img, drawing.with_shadow(OPEN_LOCK, PANEL["z"], PANEL["z"])[:-1], mc.RIGHT_BOX)
            badge = from_letters(mc.coin_short())
        bx, by, bw, bh = mc.BADGE_BOX
        stamp(img, badge, bx + (bw - len(badge[0])) // 2, by + (bh - len(badge)) // 2)
        frames.append(img)
    return frames


# ---------------------------------------------------------------------------------------------
# Round buttons


def disc(colours, size=20):
    light, base, shade, rim = colours
    return make_ui.disc(size, light, base, shade, rim)


def arrow_button(left):
    img = disc(BTN_BLUE)
    rows = [
        "....W....",
        "....WW...",
        "....WWW..",
        "WWWWWWWW.",
        "WWWWWWWWW",
        "WWWWWWWW.",
        "....WWW..",
        "....WW...",
        "....W....",
    ]
    if left:
        rows = [r[::-1] for r in rows]
    sym = drawing.with_shadow(rows, BTN_BLUE[3], WHITE)
    stamp(img, sym, 6 if not left else 5, 4)
    return [img]


def exit_button():
    img = disc(BTN_RED)
    rows = [
        "WW....WW",
        "WWW..WWW",
        ".WWWWWW.",
        "..WWWW..",
        "..WWWW..",
        ".WWWWWW.",
        "WWW..WWW",
        "WW....WW",
    ]
    stamp(img, drawing.with_shadow(rows, BTN_RED[3], WHITE), 6, 5)
    return [img]


def shop_button():
    """A money sack tied at the neck with a coin on its belly."""
    img = disc(BTN_GOLD)
    rows = [
        "...KKKKKK...",
        "...KWWWgK...",
        "....KrrK....",
        "...KWWWgK...",
        "..KWWWWWgK..",
        ".KWWWKKWWgK.",
        "KWWWKccKWWgK",
        "KWWKcCCdKWgK",
        "KWWKcCddKWgK",
        "KWWWKddKWggK",
        ".KgWWKKWggK.",
        "..KKKKKKKK..",
    ]
    cmap = {"K": "K", "W": "fff6e0", "g": "d9bf8c", "r": "a0522d",
            "c": GOLD[1], "C": GOLD[2], "d": GOLD[3]}
    stamp(img, [[cmap.get(c, ".") for c in r] for r in rows], 4, 3)
    return [img]


# ---------------------------------------------------------------------------------------------
# Writing


LETTERS = ("ABCDEFGHIJLMNOPQRSTUVXYZabcdefghijlmnopqrstuvxyz0123456789"
           "!$%&*+-/:;<=>?@[]^_{|}~,'\"()`")


def lettered(name, frames, scale, origin, comment):
    """A sprite drawn in colours, written with a palette of its own that letters them in the order
    they first appear; "." stays transparent and "K" the outline ink of `base`."""
    colours = []
    for f in frames:
        for r in f:
            for c in r:
                if c not in (".", "K") and c not in colours:
                    colours.append(c)
    if len(colours) > len(LETTERS):
        raise SystemExit("%s has %d colours, more than there are letters" % (name, len(colours)))
    letter = {c: LETTERS[i] for i, c in enumerate(colours)}
    letter["."] = "."
    letter["K"] = "K"
    return sprfile.sprite_block(name, [["".join(letter[c] for c in r) for r in f] for f in frames], scale=scale,
                                origin=origin, use="base", palette=[(letter[c], c) for c in colours],
                                comment=comment)


def main():
    out = [
        "# The front end: logo, play button, character and world cards, the unlock dialog and the",
        "# round menu buttons.",
        "# Made by tools/art/make_menus.py: edit that and run it again rather than this file.",
        "",
        lettered("title", [title()], 4, (80, 20), "The logo, scaled about its centre by the game."),
        lettered("single_player", [single_player()], 4, (0, 0), "The title's play button."),
        lettered("select_nerlo", character_card(make_characters.NERLO, "nerlo"), 4, (20, 44),
              "Nerlo's card: a run cycle, played while Nerlo is the chosen one."),
        lettered("select_rummo", character_card(make_characters.RUMMO, "rummo"), 4, (20, 44),
              "Rummo's card, the same way."),
        lettered("confirm", confirm(), 4, (0, 0), "The world buttons, frame W - 1 for world W."),
        lettered("lock", lock(), 4, (0, 0), "The world buttons while the world is shut, frame W - 1 for world W."),
        lettered("unlockworld", unlockworld(), 2, (0, 0),
              "The unlock dialog, drawn at 1.5 by the game: frame 0 the offer, frame 1 not enough money. "
              "The buttons lie on the continue offer's touch boxes."),
        lettered("previous", arrow_button(True), 4, (0, 0), "Back to the world before."),
        lettered("next", arrow_button(False), 4, (0, 0), "On to the world after."),
        lettered("exit", exit_button(), 4, (0, 0), "Back to the start of the game."),
        lettered("gotoshop", shop_button(), 4, (0, 0), "To the shop."),
    ]
    sprfile.write("menus.spr", "\n".join(out))


if __name__ == "__main__":
    main()
