#!/usr/bin/env python3
"""How hard each designed level is, measured from its room file in assets/rooms/.

For every designed level (a level room not listed in tests/levels_not_yet_designed.txt) it prints:

    threats/1000px   the things that can hurt or stop the player, per thousand pixels of the level's
                     width: every enemy placed (a piranha, a plant and a mole count as enemies), and
                     every pool of deadly cells, wall of light and block of burning beams (each a
                     group of touching cells of its kind counts once, however many cells it has);
    deadly %         the share of the level's columns where a fall is death: columns with no ground
                     in them (a pit or a street open to the bottom of the room, even when a platform
                     or a hard brick under a piranha is in it), or whose ground is topped by a deadly
                     cell;
    longest gap      the longest run of columns, in cells, with nothing fixed to stand on: no ground,
                     plank, brick or block (a moving platform, a spring or a falling brick is not
                     fixed ground).

    tools/levelgen/measure.py [--markdown]

The figures are counted from what the room places when it starts; they say nothing of timing (a lift
to wait for, a beam to wait out), so they are a floor under a level's difficulty, not all of it.
"""
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
ROOMS = ROOT / "assets" / "rooms"
CELL = 64

# What never hurts or stops the player; every other kind a room places is a threat.
HARMLESS = {"ground", "oneway", "brickhd", "coinblockhd", "brick_poweruphd", "coinblockhd_powerup",
            "brick_1up", "brickhd_star", "hard_brick", "falling_brick", "coinhd", "spring", "movingh",
            "movingv", "turnaround", "player", "chimney", "pet", "deactivate_laser", "goal", "goal_world1",
            "goal_world2", "goal_world3", "goal_world4", "goal_world5"}
# Threats made of cells: a group of touching cells of one of these kinds is one threat.
GROUPED = {"instadeath", "laser", "laser_crash"}
# What a player can stand on that stays put.
FIXED = {"ground", "oneway", "brickhd", "coinblockhd", "brick_poweruphd", "coinblockhd_powerup", "brick_1up",
         "brickhd_star", "hard_brick"}


def read_room(path):
    """The room's map rows and what each of its characters places."""
    keys, rows, in_map = {}, [], False
    for line in path.read_text().splitlines():
        if in_map:
            if line == "endmap":
                in_map = False
            else:
                rows.append(line)
        elif line.startswith("key "):
            words = line.split()
            keys[words[1]] = words[2]
        elif line.startswith("map "):
            in_map = True
    return keys, rows


def measure(keys, rows):
    width = max(len(r) for r in rows)
    kind = lambda r, x: keys.get(rows[r][x]) if x < len(rows[r]) else None

    threats, seen = 0, set()
    for r in range(len(rows)):
        for x in range(len(rows[r])):
            k = kind(r, x)
            if k is None or k in HARMLESS or (r, x) in seen:
                continue
            threats += 1
            if k in GROUPED:  # flood the group of touching cells of this kind
                todo = [(r, x)]
                while todo:
                    cr, cx = todo.pop()
                    if (cr, cx) in seen or not (0 <= cr < len(rows)) or not (0 <= cx < len(rows[cr])):
                        continue
                    if kind(cr, cx) != k:
                        continue
                    seen.add((cr, cx))
                    todo += [(cr + 1, cx), (cr - 1, cx), (cr, cx + 1), (cr, cx - 1)]

    deadly, gap, longest = 0, 0, 0
    for x in range(width):
        column = [kind(r, x) for r in range(len(rows))]
        top = next((r for r, k in enumerate(column) if k == "ground"), None)
        if top is None or (top > 0 and column[top - 1] == "instadeath"):
            deadly += 1
        if any(k in FIXED for k in column):
            gap = 0
        else:
            gap += 1
            longest = max(longest, gap)
    return {"width": width * CELL, "threats": threats, "per_1000": threats * 1000 / (width * CELL),
            "deadly": 100 * deadly / width, "longest": longest}


def designed_levels():
    skip = set()
    for line in (ROOT / "tests" / "levels_not_yet_designed.txt").read_text().splitlines():
        skip.update(line.split("#")[0].split())
    names = [l for l in (ROOMS / "order.txt").read_text().splitlines() if l.startswith("hd_level")]
    return [n for n in names if n not in skip]


def main():
    markdown = "--markdown" in sys.argv[1:]
    if markdown:
        print("| Level | Width (px) | Threats | Threats per 1000 px | Deadly columns | Longest gap (cells) |")
        print("|---|---|---|---|---|---|")
    else:
        print(f"{'level':<12} {'width':>6} {'threats':>7} {'/1000px':>8} {'deadly %':>8} {'gap':>4}")
    for name in designed_levels():
        m = measure(*read_room(ROOMS / f"{name}.room"))
        if markdown:
            print(f"| `{name}` | {m['width']} | {m['threats']} | {m['per_1000']:.2f} | {m['deadly']:.1f} % | "
                  f"{m['longest']} |")
        else:
            print(f"{name:<12} {m['width']:>6} {m['threats']:>7} {m['per_1000']:>8.2f} {m['deadly']:>8.1f} "
                  f"{m['longest']:>4}")


if __name__ == "__main__":
    main()
