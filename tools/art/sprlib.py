"""Reading, checking and rendering the game's sprite text files (assets/sprites/*.spr).

An authoring help only: the game has its own loader. This one follows the same rules so that the
art can be checked and previewed before the game is built:
  * `#` starts a comment, blank lines are ignored, words are split on blanks;
  * `palette NAME` ... `end` at top level defines a named palette, known to every later file;
  * `sprite NAME` ... `endsprite` with number / size / scale / origin / mask / use, an optional
    palette block of its own and `frame` ... `end` blocks of exactly `size` rows of `size` characters.
"""
import os
import struct
import zlib


class SprError(Exception):
    pass


def parse_colour(text):
    if text == "transparent":
        return (0, 0, 0, 0)
    if len(text) not in (6, 8) or any(c not in "0123456789abcdefABCDEF" for c in text):
        return None
    v = [int(text[i:i + 2], 16) for i in range(0, len(text), 2)]
    if len(v) == 3:
        v.append(255)
    return tuple(v)


class Sprite:
    def __init__(self, name, line):
        self.name = name
        self.line = line
        self.number = None
        self.size = None
        self.scale = 1
        self.origin = (0, 0)
        self.mask = None
        self.uses = []
        self.local = {}
        self.frames = []  # list of (line, [rows])

    def lookup(self, palettes):
        table = dict(self.local)
        for name in self.uses:
            for c, col in palettes[name].items():
                table.setdefault(c, col)
        return table


def parse_text(text, fname, palettes, sprites, errors):
    """Parses one file into `palettes` (name -> {char: rgba}) and `sprites` (name -> Sprite)."""
    mode = "top"
    pal = None
    pal_name = ""
    cur = None
    frame_rows = None
    for line_no, raw in enumerate(text.split("\n"), 1):
        line = raw.split("#", 1)[0].strip()
        if not line:
            continue
        words = line.split()
        where = "%s:%d" % (fname, line_no)
        if mode == "palette":
            if words == ["end"]:
                mode = "sprite" if cur is not None else "top"
                continue
            if len(words) != 2 or len(words[0]) != 1:
                errors.append(where + ": a palette entry is one character and a colour")
                continue
            col = parse_colour(words[1])
            if col is None:
                errors.append(where + ": bad colour '%s'" % words[1])
            elif words[0] in pal:
                errors.append(where + ": character '%s' is defined twice in palette '%s'" % (words[0], pal_name))
            else:
                pal[words[0]] = col
            continue
        if mode == "frame":
            if line == "end":
                mode = "sprite"
            else:
                frame_rows.append((line_no, line))
            continue
        if mode == "top":
            if words[0] == "palette" and len(words) == 2:
                if words[1] in palettes:
                    errors.append(where + ": duplicate palette '%s'" % words[1])
                pal = palettes.setdefault(words[1], {})
                pal_name = words[1]
                mode = "palette"
            elif words[0] == "sprite" and len(words) == 2:
                if words[1] in sprites:
                    errors.append(where + ": duplicate sprite name '%s'" % words[1])
                cur = Sprite(words[1], line_no)
                cur.file = fname
                mode = "sprite"
            else:
                errors.append(where + ": unknown keyword '%s'" % words[0])
            continue
        # mode == "sprite"
        key, args = words[0], words[1:]
        try:
            if key == "endsprite":
                finish(cur, palettes, sprites, errors)
                cur = None
                mode = "top"
            elif key == "frame":
                frame_rows = []
                cur.frames.append((line_no, frame_rows))
                mode = "frame"
            elif key == "number":
                cur.number = int(args[0])
            elif key == "size":
                cur.size = (int(args[0]), int(args[1]))
            elif key == "scale":
                cur.scale = int(args[0])
            elif key == "origin":
                cur.origin = (float(args[0]), float(args[1]))
            elif key == "mask":
                if len(args) != 4:
                    raise ValueError
                cur.mask = tuple(float(a) for a in args)
            elif key == "use":
                for n in args:
                    if n not in palettes:
                        errors.append(where + ": unknown palette '%s'" % n)
                    else:
                        cur.uses.append(n)
            elif key == "palette":
                pal = cur.local
                pal_name = args[0] if args else cur.name
                mode = "palette"
            else:
                errors.append(where + ": unknown keyword '%s' in sprite '%s'" % (key, cur.name))
        except (ValueError, IndexError):
            errors.append(where + ": bad arguments to '%s'" % key)
    if mode != "top":
        errors.append("%s: file ends inside a %s" % (fname, mode))


def finish(s, palettes, sprites, errors):
    where = "%s:%d" % (s.file, s.line)
    if s.size is None:
        errors.append(where + ": sprite '%s' has no size" % s.name)
        return
    w, h = s.size
    if not s.frames and s.mask is None:
        errors.append(where + ": sprite '%s' has no frames and no mask" % s.name)
    if s.mask is not None:
        l, t, r, b = s.mask
        if not (0 <= l < r <= w and 0 <= t < b <= h):
            errors.append(where + ": mask outside the frame")
    table = s.lookup(palettes)
    for fline, rows in s.frames:
        if len(rows) != h:
            errors.append("%s:%d: frame has %d rows, expected %d" % (s.file, fline, len(rows), h))
        for rline, row in rows:
            if len(row) != w:
                errors.append("%s:%d: row is %d characters long, expected %d" % (s.file, rline, len(row), w))
                continue
            bad = [c for c in row if c not in table]
            if bad:
                errors.append("%s:%d: character '%s' is not in the palettes of sprite '%s'"
                              % (s.file, rline, bad[0], s.name))
    sprites[s.name] = s


def load_dir(folder, errors):
    palettes, sprites = {}, {}
    for name in sorted(os.listdir(folder)):
        if name.endswith(".spr"):
            path = os.path.join(folder, name)
            with open(path) as f:
                parse_text(f.read(), path, palettes, sprites, errors)
    return palettes, sprites


def frame_pixels(sprite, palettes, index, scale=None):
    """The frame as rows of RGBA tuples, at `scale` (default: the sprite's own scale)."""
    scale = sprite.scale if scale is None else scale
    table = sprite.lookup(palettes)
    out = []
    for _, row in sprite.frames[index][1]:
        line = []
        for c in row:
            line.extend([table[c]] * scale)
        for _ in range(scale):
            out.append(line)
    return out


class Canvas:
    def __init__(self, w, h, fill=(0, 0, 0, 255)):
        self.w, self.h = w, h
        self.px = [[fill] * w for _ in range(h)]

    def checker(self, x0, y0, w, h, size=8, a=(200, 200, 200, 255), b=(150, 150, 150, 255)):
        for y in range(max(0, y0), min(self.h, y0 + h)):
            row = self.px[y]
            for x in range(max(0, x0), min(self.w, x0 + w)):
                row[x] = a if ((x - x0) // size + (y - y0) // size) % 2 == 0 else b

    def blit(self, pixels, x0, y0):
        for dy, line in enumerate(pixels):
            y = y0 + dy
            if not 0 <= y < self.h:
                continue
            row = self.px[y]
            for dx, c in enumerate(line):
                x = x0 + dx
                if 0 <= x < self.w and c[3]:
                    if c[3] == 255:
                        row[x] = c
                    else:
                        d = row[x]
                        a = c[3]
                        row[x] = tuple((c[i] * a + d[i] * (255 - a)) // 255 for i in range(3)) + (255,)

    def rect(self, x0, y0, w, h, c):
        for y in range(max(0, y0), min(self.h, y0 + h)):
            for x in range(max(0, x0), min(self.w, x0 + w)):
                self.px[y][x] = c

    def save_png(self, path):
        raw = bytearray()
        for row in self.px:
            raw.append(0)
            for c in row:
                raw.extend(c[:3])
        def chunk(tag, data):
            return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)
        png = b"\x89PNG\r\n\x1a\n"
        png += chunk(b"IHDR", struct.pack(">IIBBBBB", self.w, self.h, 8, 2, 0, 0, 0))
        png += chunk(b"IDAT", zlib.compress(bytes(raw), 9))
        png += chunk(b"IEND", b"")
        with open(path, "wb") as f:
            f.write(png)
