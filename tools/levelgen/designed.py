"""Designed levels: each is drawn by hand as a row of segments, small maps of the level's twelve rows
side by side, in a world module (tools/levelgen/worlds/worldN.py). This module turns such a design
into a room file: it tiles the ground, gives every character its kind from the world's legend and
puts the goal the level table asks for.

A world module holds:

    LEGEND   extra map characters of the world: {char: "KIND [PROPERTIES]"} (its enemies mostly)
    LEVELS   {room name: list of segments}; a segment is a string of up to twelve lines, its rows
             from the top of the room (a segment with fewer lines is padded with empty rows on top)

Every line of a segment is as wide as the others (a ragged segment is refused, since it would open
a gap nobody drew). Characters every world shares (COMMON below):

    #  ground: the top, fill and edge tiles are chosen from the neighbours
    =  one-way plank          b  brick            ?  coin block      !  power-up brick
    1  1-up brick              *  star brick       h  hard brick      f  falling brick
    $  power-up coin block     c  coin             ^  spring          ~  deadly zone
    >  platform moving sideways                    V  platform moving up and down
    |  marker that turns platforms around          P  the player (one)
    X  the goal (a plain one, or the world's in its last level)    C  chimney (to the second world)
    @  the pet
"""

ROWS = 12
CELL = 64

COMMON = {
    "=": "oneway sprite=oneway_w{w}",
    "b": "brickhd",
    "?": "coinblockhd",
    "!": "brick_poweruphd",
    "$": "coinblockhd_powerup",
    "1": "brick_1up",
    "*": "brickhd_star",
    "h": "hard_brick",
    "f": "falling_brick",
    "c": "coinhd",
    "^": "spring",
    "~": "instadeath",
    ">": "movingh",
    "V": "movingv",
    "|": "turnaround",
    "P": "player at=bottom",
    "C": "chimney at=bottom",
    "@": "pet at=bottom",
}

# The ground's tiles in the room's map: top, fill, their left and right edges, and a lone column.
GROUND_KEYS = {
    "G": "ground_top_w{w}", "D": "ground_fill_w{w}", "L": "ground_top_left_w{w}",
    "R": "ground_top_right_w{w}", "l": "ground_fill_left_w{w}", "r": "ground_fill_right_w{w}",
    "B": "wall_w{w}",
}


def stitch(segments):
    """The level's rows: the segments side by side."""
    rows = [""] * ROWS
    for n, seg in enumerate(segments):
        lines = [l.replace(" ", ".") for l in seg.strip("\n").split("\n")]  # a space is empty too
        if len(lines) > ROWS:
            raise SystemExit(f"segment {n} has {len(lines)} rows, more than {ROWS}")
        width = max(len(l) for l in lines)
        if any(len(l) != width for l in lines):
            raise SystemExit(f"segment {n}: its lines are not all {width} cells wide")
        lines = ["." * width] * (ROWS - len(lines)) + lines
        for r in range(ROWS):
            rows[r] += lines[r].ljust(width, ".")
    return rows


def tile_ground(rows):
    """Turns '#' into the ground's tiles: a top where the cell above is open, fill below it, edge
    pieces where the ground ends to one side, a wall tile for a column one cell wide."""
    out = [list(r) for r in rows]
    ground = lambda r, x: 0 <= r < ROWS and 0 <= x < len(rows[r]) and rows[r][x] == "#"
    for r in range(ROWS):
        for x, ch in enumerate(rows[r]):
            if ch != "#":
                continue
            top = not ground(r - 1, x)
            left, right = not ground(r, x - 1) and x > 0, not ground(r, x + 1) and x + 1 < len(rows[r])
            if left and right:
                out[r][x] = "B"
            elif left:
                out[r][x] = "L" if top else "l"
            elif right:
                out[r][x] = "R" if top else "r"
            else:
                out[r][x] = "G" if top else "D"
    return ["".join(r) for r in out]


def level_room(name, world, segments, legend, goal_kind, colour, header):
    rows = stitch(segments)
    legend = {**COMMON, **legend, "X": f"{goal_kind} at=bottom id=goal"}
    used = sorted({ch for r in rows for ch in r} - set("#."))
    for ch in used:
        if ch not in legend:
            raise SystemExit(f"{name}: '{ch}' is in no legend")
    rows = tile_ground(rows)
    tiles = sorted({ch for r in rows for ch in r} & set(GROUND_KEYS))
    lines = [
        header,
        f"room {name}",
        f"size {len(rows[0]) * CELL} {ROWS * CELL}",
        "speed 60",
        f"background bg_world{world}",
        f"colour {colour}",
        "music Rarar_Ivevi",
        "code level",
        f"cell {CELL}",
        *[f"key {ch} ground sprite={GROUND_KEYS[ch].format(w=world)}" for ch in tiles],
        *[f"key {ch} {legend[ch].format(w=world)}" for ch in used],
        "map 0 0",
        *rows,
        "endmap",
        "place scrollingbg 0 0",
        "place chiby_ninja 0 0",
    ]
    return "\n".join(lines) + "\n"
