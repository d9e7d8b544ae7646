"""A grid of palette characters, the unit every piece of generated art is built in."""


class Grid:
    def __init__(self, w, h, fill="."):
        self.w, self.h = w, h
        self.c = [[fill] * w for _ in range(h)]

    @staticmethod
    def from_rows(rows):
        g = Grid(len(rows[0]), len(rows))
        for y, row in enumerate(rows):
            assert len(row) == g.w, row
            g.c[y] = list(row)
        return g

    def copy(self):
        g = Grid(self.w, self.h)
        g.c = [row[:] for row in self.c]
        return g

    def inside(self, x, y):
        return 0 <= x < self.w and 0 <= y < self.h

    def get(self, x, y, default="."):
        return self.c[y][x] if self.inside(x, y) else default

    def getw(self, x, y):
        """Wrapping read, for textures that tile."""
        return self.c[y % self.h][x % self.w]

    def set(self, x, y, ch):
        if self.inside(x, y):
            self.c[y][x] = ch

    def setw(self, x, y, ch):
        self.c[y % self.h][x % self.w] = ch

    def stamp(self, x0, y0, rows, wrap=False, skip="."):
        """Draws a small picture given as rows of characters; `skip` characters leave the grid alone."""
        for dy, row in enumerate(rows):
            for dx, ch in enumerate(row):
                if ch in skip:
                    continue
                if wrap:
                    self.setw(x0 + dx, y0 + dy, ch)
                else:
                    self.set(x0 + dx, y0 + dy, ch)

    def rows(self):
        return ["".join(r) for r in self.c]
