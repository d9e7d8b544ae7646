"""Creatures drawn from shaded shapes, the way every enemy is drawn.

A shape is a set of pixels, each given a letter of a four-letter ramp (lit to deep) by where it lies
in the shape, lit from the top left. A part is laid with its own outline over what lies around it,
and the whole figure gets one more outline at the end, in the outline ink `K` of the `base`
palette.
"""
import drawing
from grid import Grid


def shade(ramp, u, v):
    """A ramp letter for a point of a shape, u and v from -1 to 1 across it: lit top left."""
    t = (u + v) * 0.5 + 0.15 * (u * u + v * v)
    if t < -0.45:
        return ramp[0]
    if t < 0.1:
        return ramp[1]
    if t < 0.5:
        return ramp[2]
    return ramp[3]


def shaded(points, ramp):
    """Shades a set of pixels by where each lies in the set's bounding box."""
    if not points:
        return {}
    xs = [p[0] for p in points]
    ys = [p[1] for p in points]
    x0, x1, y0, y1 = min(xs), max(xs), min(ys), max(ys)
    return {(x, y): shade(ramp, (x - x0) / max(1, x1 - x0) * 2 - 1, (y - y0) / max(1, y1 - y0) * 2 - 1)
            for (x, y) in points}


class Figure(Grid):
    def put(self, x, y, ch):
        self.set(int(round(x)), int(round(y)), ch)

    def part(self, pixels, outline="K"):
        """Lays a part with its own outline over what lies around it."""
        pixels = {p: ch for p, ch in pixels.items() if self.inside(*p)}
        if outline:
            for (x, y) in pixels:
                for nx, ny in ((x + 1, y), (x - 1, y), (x, y + 1), (x, y - 1)):
                    if (nx, ny) not in pixels:
                        self.set(nx, ny, outline)
        for (x, y), ch in pixels.items():
            self.c[y][x] = ch

    def flat(self, pixels):
        """Lays pixels with no outline (highlights, markings)."""
        self.part(pixels, outline=None)

    def finish(self):
        """Outlines the whole figure."""
        self.c = drawing.outline(self.c)

    # The shapes: each returns {pixel: letter}.
    def ellipse(self, cx, cy, rx, ry, ramp):
        out = {}
        for y in range(self.h):
            for x in range(self.w):
                u, v = (x + 0.5 - cx) / rx, (y + 0.5 - cy) / ry
                if u * u + v * v <= 1:
                    out[(x, y)] = shade(ramp, u, v)
        return out

    def box(self, x0, y0, x1, y1, ramp):
        pts = {(x, y) for y in range(int(y0), int(y1)) for x in range(int(x0), int(x1))}
        return shaded(pts, ramp)

    def capsule(self, x0, y0, x1, y1, r, ramp):
        """A thick stroke from one point to another with round ends."""
        pts = set()
        dx, dy = x1 - x0, y1 - y0
        n = dx * dx + dy * dy
        for y in range(self.h):
            for x in range(self.w):
                px, py = x + 0.5, y + 0.5
                t = 0 if n == 0 else max(0, min(1, ((px - x0) * dx + (py - y0) * dy) / n))
                if (px - x0 - t * dx) ** 2 + (py - y0 - t * dy) ** 2 <= r * r:
                    pts.add((x, y))
        return shaded(pts, ramp)

    def poly(self, points, ramp):
        pts = set()
        n = len(points)
        for y in range(self.h):
            for x in range(self.w):
                px, py = x + 0.5, y + 0.5
                inside = False
                for i in range(n):
                    ax, ay = points[i]
                    bx, by = points[(i + 1) % n]
                    if (ay > py) != (by > py) and px < ax + (py - ay) * (bx - ax) / (by - ay):
                        inside = not inside
                if inside:
                    pts.add((x, y))
        return shaded(pts, ramp)


def knocked_out(draw, w, h, frame):
    """The dying poses of `draw(figure)`: upside down with dizzy eyes (frame 0), a pixel lower
    (frame 1), then flattened on the ground (frame 2, where a dying enemy rests)."""
    f = Figure(w, h)
    draw(f)
    rows = [list(r) for r in f.rows()[::-1]]
    if frame >= 1:
        rows = rows[1:] + [["."] * w]
    if frame >= 2:
        kept = [r for i, r in enumerate(rows) if i % 2 == 0 and any(ch != "." for ch in r)]
        rows = [["."] * w for _ in range(h - len(kept))] + kept
    # Where an eye was, the eyes turn to crosses.
    for y in range(h):
        for x in range(w - 1):
            if rows[y][x] == "w":
                rows[y][x] = "K"
                rows[y][x + 1] = "w" if rows[y][x + 1] == "K" else rows[y][x + 1]
    return ["".join(r) for r in rows]
