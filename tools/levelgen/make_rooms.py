#!/usr/bin/env python3
"""Writes the game's room files into assets/rooms/: the room order and a simple layout for every room.

The designed levels are drawn by hand in the world modules of tools/levelgen/worlds/ (a world's
levels as rows of hand-made segments; tools/levelgen/designed.py turns them into rooms). A level no
world module designs yet is built from a seeded list of segments (flat ground, pits, steps, one-way
bridges) that grows harder level by level, and is listed in tests/levels_not_yet_designed.txt. The
menus and screens that later get their own contents start as a plain themed room.

Run it again after changing it; it overwrites every .room file it makes, and only those.
"""
import random
from pathlib import Path

import designed
from worlds import multiplayer, world1, world2, world3, world4, world5

# The world modules with designed levels, by world. A new world's module joins here.
DESIGNED_WORLDS = {1: world1, 2: world2, 3: world3, 4: world4, 5: world5}

ROOMS = Path(__file__).resolve().parents[2] / "assets" / "rooms"
CELL = 64
ROWS = 12          # 768 pixels: falling below the last row is death
SURFACE = 9        # the row of the ground's top in a flat stretch

WORLD_COLOURS = {1: "6fb7e9", 2: "f0c27a", 3: "a9c8e8", 4: "1c2235", 5: "2a1216"}

def order():
    rooms = ["menu", "rm_characterselect"] + [f"menuworld{w}" for w in range(1, 6)]
    for w in range(1, 6):
        for n in range((w - 1) * 5 + 1, w * 5 + 1):
            rooms.append(level_name(n))
        rooms += [f"world{w}score", f"world{w}failed"]
    rooms += ["rm_credits", "vorn_rom_connecting", "multiplayer_level"]
    return rooms


def level_name(n):
    return "hd_level" if n == 1 else f"hd_level{n}"


def world_of(n):
    return (n - 1) // 5 + 1


# Two kinds of walking enemy per world: the first for 'E' in the maps, the second for 'F'.
WORLD_ENEMIES = {1: ("snail", "shroom"), 2: ("mummy", "rat"), 3: ("penguin", "penguinpink"),
                 4: ("golem2", "prehistoricman"), 5: ("alien", "triceratops")}


# The other enemies of each world, a few to a level (the first level has none: its kept run must stay
# true), each kind in at least one level of its world: the ground kinds stand on a flat stretch, the
# fliers fly four cells over one. World 1 also hides the chimney, the way down into world 2, on a
# flat stretch of its third level.
WORLD_EXTRAS = {1: ["kong", "turtle", "plant_idle", "bee", "mole_idle"],
                2: ["beetle", "scorpion", "vulture"],
                3: ["yeti", "snowman", "boar"],
                4: ["golem", "t_rex", "pterosautio", "miner"],
                5: ["alienbeige", "alienrosa"]}
FLIERS = {"bee", "vulture", "pterosautio"}
EXTRA_CHARS = "HJKMN"
EXTRAS_PER_LEVEL = 3
SAFE_START = 48    # cells: nothing more is placed within 3000 pixels of the start


def extras(n):
    """The extra kinds of level n, in the order they are placed."""
    if n == 1:
        return []
    kinds = WORLD_EXTRAS[world_of(n)]
    first = ((n - 1) % 5) * EXTRAS_PER_LEVEL
    chosen = []
    for j in range(EXTRAS_PER_LEVEL):
        kind = kinds[(first + j) % len(kinds)]
        if kind not in chosen:
            chosen.append(kind)
    return (["chimney"] if n == 3 else []) + chosen


def keys(w, extra_kinds=()):
    e1, e2 = WORLD_ENEMIES[w]
    return [
        "key c coinhd",
        "key b brickhd",
        "key ? coinblockhd",
        "key ! brick_poweruphd",
        f"key E {e1} at=bottom",
        f"key F {e2} at=bottom",
        f"key G ground sprite=ground_top_w{w}",
        f"key D ground sprite=ground_fill_w{w}",
        f"key L ground sprite=ground_top_left_w{w}",
        f"key R ground sprite=ground_top_right_w{w}",
        f"key l ground sprite=ground_fill_left_w{w}",
        f"key r ground sprite=ground_fill_right_w{w}",
        f"key B ground sprite=wall_w{w}",
        f"key = oneway sprite=oneway_w{w}",
        "key P player at=bottom",
        *[f"key {EXTRA_CHARS[i]} {kind} at=bottom" for i, kind in enumerate(extra_kinds)],
    ]


class Map:
    def __init__(self, width):
        self.width = width
        self.rows = [["."] * width for _ in range(ROWS)]

    def column(self, x, top):
        """Ground from row `top` down to the bottom: a top tile over fill."""
        if top >= ROWS:
            return
        self.rows[top][x] = "G"
        for r in range(top + 1, ROWS):
            self.rows[r][x] = "D"

    def put(self, x, r, ch):
        if 0 <= x < self.width and 0 <= r < ROWS:
            self.rows[r][x] = ch

    def edges(self):
        """Ground that ends at a pit or a step gets its edge pieces."""
        solid = set("GDLRlrB")
        for row in self.rows:
            old = row[:]
            for x, ch in enumerate(old):
                if ch not in "GD":
                    continue
                left_open = x > 0 and old[x - 1] not in solid
                right_open = x + 1 < self.width and old[x + 1] not in solid
                if left_open != right_open:
                    row[x] = {"G": "LR", "D": "lr"}[ch][0 if left_open else 1]

    def text(self):
        return "\n".join("".join(r) for r in self.rows)


def build(segments, enemies=True, extra_kinds=()):
    """Segments: ("flat", n), ("pit", n), ("up", h, n), ("down", h, n), ("bridge", n, row),
    ("blocks", n, row), ("float", n, row) with the ground under it. The extra kinds go one to a flat
    stretch from SAFE_START on, in order."""
    width = sum(s[1] if s[0] in ("flat", "pit", "bridge", "blocks", "float") else s[2] for s in segments)
    m = Map(width)
    x, top = 0, SURFACE
    enemy = 0
    extra = 0
    for i, s in enumerate(segments):
        kind = s[0]
        if kind == "flat":
            n = s[1]
            for _ in range(n):
                m.column(x, top)
                x += 1
            if n >= 6 and i > 0:  # a row of coins a jump above the ground
                for c in range(x - n + 2, x - n + 5):
                    m.put(c, top - 2, "c")
            if n >= 8 and i > 0 and enemies:  # a walker patrolling the stretch
                m.put(x - 2, top - 1, "EF"[enemy % 2])
                enemy += 1
            if n >= 6 and x - n >= SAFE_START and extra < len(extra_kinds):
                row = top - 4 if extra_kinds[extra] in FLIERS else top - 1
                m.put(x - n + 5, row, EXTRA_CHARS[extra])  # past the coins, clear of them
                extra += 1
        elif kind == "pit":
            for c in range(x, x + s[1]):  # coins over the gap, for the jump across
                m.put(c, top - 3, "c")
            x += s[1]
        elif kind in ("up", "down"):
            top = top - s[1] if kind == "up" else top + s[1]
            top = max(4, min(SURFACE + 1, top))
            for _ in range(s[2]):
                m.column(x, top)
                x += 1
        elif kind == "bridge":  # one-way planks over a pit
            for i in range(s[1]):
                m.put(x + i, s[2], "=")
            x += s[1]
        elif kind == "float":  # ground below, a one-way shelf above
            for i in range(s[1]):
                m.column(x + i, top)
                m.put(x + i, s[2], "=")
            x += s[1]
        elif kind == "blocks":  # ground below, a row of bricks and coin blocks above
            for j in range(s[1]):
                m.column(x + j, top)
                m.put(x + j, s[2], "b?b!"[j % 4] if j % 4 != 3 or s[1] > 4 else "?")
            x += s[1]
    return m


def random_level(n):
    rnd = random.Random(1000 + n)
    hard = (n - 1) % 5 + world_of(n)  # grows within a world and from world to world
    segs = [("flat", 12)]
    while sum(s[1] if s[0] in ("flat", "pit", "bridge", "blocks", "float") else s[2] for s in segs) < 150 + 6 * n:
        r = rnd.random()
        if r < 0.3:
            segs.append(("pit", rnd.randint(1, 2 + min(2, hard // 3))))
            segs.append(("flat", rnd.randint(3, 7)))
        elif r < 0.45:
            segs.append(("up", rnd.randint(1, 2), rnd.randint(3, 6)))
        elif r < 0.6:
            segs.append(("down", rnd.randint(1, 2), rnd.randint(3, 6)))
        elif r < 0.72:
            segs.append(("bridge", rnd.randint(3, 5), rnd.choice([6, 7])))
            segs.append(("flat", rnd.randint(3, 5)))
        elif r < 0.85:
            segs.append(("float", rnd.randint(4, 7), rnd.choice([5, 6])))
        else:
            segs.append(("blocks", rnd.randint(3, 6), 5))
            segs.append(("flat", rnd.randint(2, 4)))
    segs.append(("flat", 20))
    return segs


def goal_kind(n):
    """A world's last level ends at the world's goal, the others at a plain one."""
    return f"goal_world{world_of(n)}" if n % 5 == 0 else "goal"


def level_room(n):
    w = world_of(n)
    module = DESIGNED_WORLDS.get(w)
    if module and level_name(n) in module.LEVELS:
        return designed.level_room(level_name(n), w, module.LEVELS[level_name(n)], module.LEGEND, goal_kind(n),
                                   WORLD_COLOURS[w],
                                   f"# Level {n}, world {w}, designed in tools/levelgen/worlds/world{w}.py. "
                                   "Made by tools/levelgen/make_rooms.py.")
    extra_kinds = extras(n)
    m = build(random_level(n), extra_kinds=extra_kinds)
    m.edges()
    m.put(6, SURFACE - 1, "P")  # clear of the on-screen pad drawn at the bottom left
    goal_x = (m.width - 8) * CELL
    lines = [
        f"# Level {n}, world {w}. Made by tools/levelgen/make_rooms.py.",
        f"room {level_name(n)}",
        f"size {m.width * CELL} {ROWS * CELL}",
        "speed 60",
        f"background bg_world{w}",
        f"colour {WORLD_COLOURS[w]}",
        "music Rarar_Ivevi",
        "code level",
        f"cell {CELL}",
        *keys(w, extra_kinds),
        "map 0 0",
        m.text(),
        "endmap",
        "place scrollingbg 0 0",
        "place chiby_ninja 0 0",
        f"place {goal_kind(n)} {goal_x} {SURFACE * CELL} id=goal",
    ]
    return "\n".join(lines) + "\n"


def multiplayer_room():
    """The two-player level: the meadow's look, a plain goal, and the networked extras."""
    text = designed.level_room("multiplayer_level", 1, multiplayer.MULTIPLAYER_LEVEL, multiplayer.LEGEND, "goal",
                               WORLD_COLOURS[1],
                               "# The two-player level, designed in tools/levelgen/worlds/multiplayer.py. "
                               "Made by tools/levelgen/make_rooms.py.")
    return text + "".join(line + "\n" for line in NETWORKED_EXTRAS["multiplayer_level"])


def screen_room(name, world=1, places=()):
    return "\n".join([
        "# A screen of the game's front end. Made by tools/levelgen/make_rooms.py.",
        f"room {name}",
        "size 1200 720",
        "speed 60",
        f"background bg_world{world}",
        f"colour {WORLD_COLOURS[world]}",
        "place scrollingbg 0 0",
        *places,
    ]) + "\n"


def menu_room(name):
    """The title, the character select and the world menus, with their buttons."""
    if name == "menu":
        return screen_room(name, 1, ["place stop_music 0 0", "place title 600 190", "place single_player 480 380",
                                     "place gotoshop 560 520", "place exit 1100 20",
                                     "place goto_credits 20 20", "place achievements 980 620",
                                     "place leaderboards 1080 620", "place options 880 620",
                                     "place client 20 620", "place server 120 620"])
    if name == "rm_credits":
        # The credits text, the maker's two pages, and the way back to the title.
        return screen_room(name, 1, ["place credits 0 0", "place facebook 980 620", "place twitter 1080 620",
                                     "place exit 1100 20"])
    if name == "rm_characterselect":
        # The shop above the character cards: each upgrade's level over its buy button, the money between.
        return screen_room(name, 1, ["place select_nerlo 400 540", "place select_rummo 800 540",
                                     "place previous 40 620", "place next 1080 620",
                                     "place jump_upgrade 160 60", "place upgrade_jump 168 150",
                                     "place run_upgrade 800 60", "place upgrade_run 808 150",
                                     "place coinshop 520 80"])
    world = int(name[len("menuworld"):])
    # The world button learns its world from its animation frame.
    return screen_room(name, world, [f"place confirm 480 200 frame={world - 1}", "place previous 300 280",
                                     "place next 820 280", "place exit 1100 20"])


# What the networked rooms hold besides their layout: the waiting screen goes on to the networked level
# once the session is connected (the exit button is the way back to the title), and the watchdog in
# both restarts the game when the session dies. The networked level shows the player list and the chat
# (its button stays at this place on the screen) and keeps the shared clock.
NETWORKED_EXTRAS = {
    "vorn_rom_connecting": ["place vorn_waitforclient 420 380", "place vorn_network_control 0 0",
                            "place exit 1100 20"],
    "multiplayer_level": ["place vorn_playerlist 0 0", "place vorn_chat 1100 160", "place vorn_time 0 0",
                          "place vorn_network_control 0 0"],
}


def networked_room(name):
    return screen_room(name, 1, NETWORKED_EXTRAS[name])


def results_room(name, world):
    """A world's results screen: the panel in the middle of the view, the level music stopped."""
    return screen_room(name, world, [f"place {name} 400 140", "place stop_music 0 0"])


def main():
    ROOMS.mkdir(parents=True, exist_ok=True)
    names = order()
    (ROOMS / "order.txt").write_text(
        "# The room order: the game starts in the first room; a level goal goes on to the next room.\n"
        + "\n".join(names) + "\n")
    for name in names:
        if name.startswith("hd_level"):
            n = 1 if name == "hd_level" else int(name[len("hd_level"):])
            text = level_room(n)
        elif name.startswith("world"):
            text = results_room(name, int(name[5]))
        elif name.startswith("menu") or name in ("rm_characterselect", "rm_credits"):
            text = menu_room(name)
        elif name == "multiplayer_level":
            text = multiplayer_room()
        elif name in NETWORKED_EXTRAS:
            text = networked_room(name)
        else:
            digits = [c for c in name if c.isdigit()]
            text = screen_room(name, int(digits[0]) if digits and name.startswith("menuworld") else 1)
        (ROOMS / f"{name}.room").write_text(text)


if __name__ == "__main__":
    main()
