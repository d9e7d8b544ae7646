#!/usr/bin/env python3
"""Finds a run through a level and writes it as a replay file.

It holds right and the run key, plays the level headless with a trace, and wherever the player dies
or stands stuck it tries a jump a little earlier, until the player reaches the goal's area. The
result is an ordinary replay file: a regression test for the level and the player (tests run it).

    tools/levelgen/autoplay.py BUILD/nerlo-rummo hd_level tests/replays/hd_level.replay
"""
import json
import subprocess
import sys
import tempfile
from pathlib import Path

ROOMS = Path(__file__).resolve().parents[2] / "assets" / "rooms"


def goal_x(room):
    for line in (ROOMS / f"{room}.room").read_text().splitlines():
        w = line.split()
        if len(w) >= 4 and w[0] == "place" and w[1].startswith("goal"):
            return float(w[2])
    raise SystemExit(f"{room} has no goal")


def write(path, jumps, frames):
    lines = [f"# A run through the level found by tools/levelgen/autoplay.py: hold right and run, jump at",
             f"# the frames below.", "0 right down", "0 z down"]
    for start, length in sorted(jumps):
        lines.append(f"{start} space down")
        lines.append(f"{start + length} space up")
    Path(path).write_text("\n".join(lines) + "\n")


def play(game, room, jumps, frames, data):
    with tempfile.NamedTemporaryFile("w", suffix=".replay", delete=False) as r, \
         tempfile.NamedTemporaryFile("r", suffix=".trace", delete=False) as t:
        write(r.name, jumps, frames)
        subprocess.run([game, "--headless", "--room", room, "--replay", r.name, "--trace", t.name,
                        "--frames", str(frames), "--data-dir", data], check=True, capture_output=True)
        return [json.loads(line) for line in Path(t.name).read_text().splitlines()]


def trouble(trace, target):
    """The frame where the run goes wrong (death or stuck), 'done' when the goal is reached."""
    best_x, best_at = -1, 0
    for row in trace:
        p = row["player"]
        if row["room"] != trace[0]["room"] or p is None:
            return row["frame"], "died"
        if p["x"] >= target:
            return row["frame"], "done"
        if p["x"] > best_x + 1:
            best_x, best_at = p["x"], row["frame"]
        elif row["frame"] - best_at > 30:
            return best_at, "stuck"
    return trace[-1]["frame"], "slow"


def main():
    game, room, out = sys.argv[1], sys.argv[2], sys.argv[3]
    target = goal_x(room)
    frames = 6000
    jumps = []
    with tempfile.TemporaryDirectory() as data:
        for _ in range(200):
            frame, what = trouble(play(game, room, jumps, frames, data), target)
            if what == "done":
                write(out, jumps, frames)
                print(f"reached the goal's area at frame {frame} with {len(jumps)} jumps")
                return
            fixed = False
            for lead in range(4, 70, 3):
                for length in (16, 8, 24):
                    start = frame - lead
                    if start < 1 or any(abs(start - s) < 6 for s, _ in jumps):
                        continue
                    trial = jumps + [(start, length)]
                    f2, w2 = trouble(play(game, room, trial, frames, data), target)
                    if w2 == "done" or f2 > frame + 10:
                        jumps, fixed = trial, True
                        break
                if fixed:
                    break
            if not fixed:
                raise SystemExit(f"cannot get past frame {frame} ({what})")
    raise SystemExit("gave up")


if __name__ == "__main__":
    main()
