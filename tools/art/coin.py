"""The coin `coinhd`: six frames of half a turn (the two faces look alike, so half a turn loops).

Each frame is a disc seen at an angle: its face is an ellipse that narrows as it turns, and the
coin's thick rim shows beside the face on the side turned towards the viewer.
"""
import math

from grid import Grid

COLOURS = {
    "K": "3a2208",  # outline
    "a": "8c5410",  # rim in shadow
    "b": "c7831c",  # face shadow, embossing
    "c": "efb631",  # face
    "d": "ffd65a",  # lit rim
    "e": "fff4b8",  # shine
}

RX, RY = 6.2, 7.0
MASK = (2, 1, 14, 15)  # the face at its widest, so a touch on the visible coin collects it
CX, CY = 8.0, 8.0


def edge_on():
    """The coin seen side on: only its milled rim, lit on the left."""
    g = Grid(16, 16)
    for y in range(2, 14):
        g.c[y][6] = "K"
        g.c[y][7] = "e" if y in (4, 5) else "d"
        g.c[y][8] = "a" if y % 3 == 0 else "b"
        g.c[y][9] = "K"
    for y in (1, 14):
        g.c[y][7] = g.c[y][8] = "K"
    return g


def frame(theta):
    g = Grid(16, 16)
    cos, sin = math.cos(theta), math.sin(theta)
    if abs(cos) < 0.05:
        return edge_on()
    hw = max(0.0, RX * abs(cos))
    depth = 1.6 * abs(sin)
    side = 1 if cos * sin >= 0 else -1  # which side the rim shows on
    face_cx = CX - side * depth / 2
    rim_cx = CX + side * depth / 2

    def in_ellipse(px, py, cx, rx, ry=RY):
        if rx <= 0.05:
            return abs(px - cx) <= 0.5 and abs(py - CY) <= ry - 0.3
        return ((px - cx) / rx) ** 2 + ((py - CY) / ry) ** 2 <= 1.0

    def in_coin(px, py):
        if in_ellipse(px, py, face_cx, hw) or in_ellipse(px, py, rim_cx, hw):
            return True
        # the band between the two faces
        lo, hi = sorted((face_cx, rim_cx))
        return lo <= px <= hi and abs(py - CY) <= RY - 0.3

    for y in range(16):
        for x in range(16):
            px, py = x + 0.5, y + 0.5
            if not in_coin(px, py):
                continue
            if not in_ellipse(px, py, face_cx, hw):
                g.c[y][x] = "a" if (y % 3) else "b"  # milled rim
                continue
            u = (px - face_cx) / max(hw, 0.5)
            v = (py - CY) / RY
            r = math.hypot(u, v)
            inner = 1 - 1.6 / max(hw, 1.0)
            if hw < 1.5:
                g.c[y][x] = "d" if py < CY else "c"
            elif r > inner or ((py - CY) / (RY - 1.4)) ** 2 + ((px - face_cx) / max(hw - 1.4, 0.4)) ** 2 > 1:
                g.c[y][x] = "d" if (u * 0.8 + v) < 0.1 else "b"
            else:
                g.c[y][x] = "c"
    # the embossed bar across the middle of the face, lit on the left
    if hw >= 2.5:
        bx = int(round(face_cx - 0.5))
        for y in range(4, 12):
            g.set(bx, y, "b")
            if hw >= 4:
                g.set(bx - 1, y, "d")
        g.set(bx, 12, "d") if hw >= 4 else None
    # shine in the upper left of the face
    if hw >= 3:
        sx = int(round(face_cx - hw * 0.55))
        for x, y in [(sx, 4), (sx, 5), (sx + 1, 3)]:
            if g.get(x, y) in "cd":
                g.set(x, y, "e")
    # outline every coin pixel that meets the outside
    out = g.copy()
    for y in range(16):
        for x in range(16):
            if g.c[y][x] == ".":
                continue
            if any(g.get(x + dx, y + dy) == "." for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1))):
                out.c[y][x] = "K"
    return out


def build():
    frames = [frame(math.radians(a)) for a in (0, 30, 60, 90, 120, 150)]
    return frames, COLOURS
