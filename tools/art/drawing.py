"""Drawing on character grids: the helpers the art scripts share.

An image is a list of rows, each a list of cells; a cell is a palette letter (or, in make_menus.py,
an RRGGBB colour) and "." is transparent. A symbol is a list of rows (strings or lists) in the same
letters, stamped onto an image over its transparent cells.
"""


def blank(w, h, ch="."):
    return [[ch] * w for _ in range(h)]


def rows(img):
    """An image as the row strings a sprite frame is written in."""
    return ["".join(r) for r in img]


def put(img, x, y, c):
    """Sets one cell; a cell outside the image is dropped."""
    if 0 <= y < len(img) and 0 <= x < len(img[0]):
        img[y][x] = c


def stamp(img, symbol, ox, oy):
    """Lays a symbol's drawn cells onto an image with its top left at (ox, oy); what falls outside
    the image is dropped."""
    for y, row in enumerate(symbol):
        for x, c in enumerate(row):
            if c != ".":
                put(img, ox + x, oy + y, c)


def recolour(symbol, ch):
    """The symbol in one colour."""
    return ["".join(ch if c != "." else "." for c in r) for r in symbol]


def with_shadow(symbol, shadow, face=None):
    """The symbol over a copy one pixel lower in the shadow colour, so it stands off the face it is
    stamped on; with `face`, the symbol itself is drawn in that one colour."""
    h, w = len(symbol) + 1, max(len(r) for r in symbol)
    out = blank(w, h)
    for y, row in enumerate(symbol):
        for x, c in enumerate(row):
            if c != ".":
                out[y + 1][x] = shadow
    for y, row in enumerate(symbol):
        for x, c in enumerate(row):
            if c != ".":
                out[y][x] = c if face is None else face
    return out


def centre_on_face(img, symbol, box, rim_rows=3):
    """Stamps a symbol in the middle of a raised button's face: the box less the rim showing below."""
    bx, by, bw, bh = box
    sw, sh = max(len(r) for r in symbol), len(symbol)
    stamp(img, symbol, bx + (bw - sw) // 2, by + (bh - rim_rows - sh) // 2 + 1)


def outline(img):
    """A copy of the image with outline ink on every transparent cell beside a drawn one (ink itself
    does not count), so a figure gets one dark edge all round."""
    h, w = len(img), len(img[0])
    out = [r[:] for r in img]
    for y in range(h):
        for x in range(w):
            if img[y][x] != ".":
                continue
            for nx, ny in ((x + 1, y), (x - 1, y), (x, y + 1), (x, y - 1)):
                if 0 <= nx < w and 0 <= ny < h and img[ny][nx] not in ".K":
                    out[y][x] = "K"
                    break
    return out


# Rounded panels and buttons, shaded by how far a pixel lies inside the shape and which way it faces.

def rounded(w, h, profile):
    """The pixels of a w x h rectangle whose corners lose profile[i] pixels on row i from the edge."""
    inside = set()
    for y in range(h):
        cut = 0
        if y < len(profile):
            cut = profile[y]
        elif h - 1 - y < len(profile):
            cut = profile[h - 1 - y]
        for x in range(cut, w - cut):
            inside.add((x, y))
    return inside


def depths(shape, diagonal=True):
    """How many steps each pixel of a shape lies from outside it: 0 on the edge. With diagonal
    steps the rings keep the square-ish corners of a panel or a button; without them the rings
    of a round shape stay one pixel thin along the curve."""
    steps = ((1, 0), (-1, 0), (0, 1), (0, -1))
    if diagonal:
        steps += ((1, 1), (-1, -1), (1, -1), (-1, 1))
    d = {}
    # the edge itself is always found straight, so the outline never doubles up on a stair step
    frontier = [p for p in shape if any((p[0] + dx, p[1] + dy) not in shape for dx, dy in steps[:4])]
    for p in frontier:
        d[p] = 0
    level = 0
    while frontier:
        level += 1
        nxt = []
        for (x, y) in frontier:
            for dx, dy in steps:
                q = (x + dx, y + dy)
                if q in shape and q not in d:
                    d[q] = level
                    nxt.append(q)
        frontier = nxt
    return d


def side(d, p):
    """Which way a pixel faces the edge nearest to it: 'lit' where the outside lies above or to
    the left, 'shade' below or to the right, 'mid' on the diagonal of the top right and bottom
    left corners, where it lies both ways at once. The outside is looked for a little beyond the
    pixel's own depth, so a corner splits cleanly along its diagonal."""
    x, y = p
    reach = d[p] + 2
    sx = sy = 0
    for dy in range(-reach, reach + 1):
        for dx in range(-reach, reach + 1):
            if (x + dx, y + dy) not in d:
                sx += dx
                sy += dy
    lean = sx + sy
    if lean < 0:
        return "lit"
    if lean > 0:
        return "shade"
    return "mid"


def raised_button(w, h, light, base, shade, rim, rim_rows=3):
    """A raised rounded button of any size, lit from the top left on a rim of its own colour."""
    body = rounded(w, h, [3, 1, 1])
    face = rounded(w, h - rim_rows, [3, 1, 1])
    img = blank(w, h)
    db, df = depths(body), depths(face)
    for p, dep in db.items():
        x, y = p
        if dep == 0:
            img[y][x] = "K"
        elif p in df and df[p] > 0:
            s = side(df, p)
            if df[p] == 1:
                if s == "mid":
                    s = "lit" if y < h // 2 else "shade"
                img[y][x] = light if s == "lit" else shade
            else:
                img[y][x] = base
        else:
            img[y][x] = rim
    return img
