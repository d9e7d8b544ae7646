#!/usr/bin/env python3
"""Finds a run through a level and writes it as a replay file.

It holds right and the run key, plays the level headless with a trace, and wherever the player dies
or stands stuck it tries a jump a little earlier, until the goal takes the player on to the next
room. The result is an ordinary replay file that ends with a line recording how the run ends
(`# ends frames=N lives=L score=S seed=1`): the tests play it and expect the same end.

    tools/levelgen/autoplay.py BUILD/nerlo-rummo hd_level tests/replays/hd_level.replay

A replay found here, or recorded by hand with --record, gets its end line from `--finish`:

    tools/levelgen/autoplay.py BUILD/nerlo-rummo hd_level tests/replays/hd_level.replay --finish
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
    lines = ["# A run through the level found by tools/levelgen/autoplay.py: hold right and run, jump at",
             "# the frames below.", "0 right down", "0 z down"]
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
        if row["room"] != trace[0]["room"]:
            return row["frame"], "done" if best_x >= target else "died"
        if p is None:
            return row["frame"], "died"
        if p["x"] > best_x + 1:
            best_x, best_at = p["x"], row["frame"]
        elif row["frame"] - best_at > 30:
            return best_at, "stuck"
    return trace[-1]["frame"], "slow"


def finish(game, room, path, seed=1):
    """Plays the replay until the goal's room change and appends the line recording its end."""
    with tempfile.TemporaryDirectory() as data, tempfile.NamedTemporaryFile("r", suffix=".trace") as t:
        subprocess.run([game, "--headless", "--room", room, "--replay", path, "--trace", t.name,
                        "--frames", "12000", "--seed", str(seed), "--data-dir", data],
                       check=True, capture_output=True)
        trace = [json.loads(line) for line in Path(t.name).read_text().splitlines()]
    after = next((row for row in trace if row["room"] != room), None)
    if after is None:
        raise SystemExit(f"{path} never leaves {room}")
    frames = after["frame"] + 1
    with tempfile.TemporaryDirectory() as data:
        done = subprocess.run([game, "--headless", "--room", room, "--replay", path, "--frames", str(frames),
                               "--seed", str(seed), "--data-dir", data, "--report"],
                              check=True, capture_output=True, text=True)
    report = json.loads(done.stdout.strip().splitlines()[-1])
    number = lambda v: str(int(v)) if float(v).is_integer() else repr(v)
    kept = [l for l in Path(path).read_text().splitlines() if not l.startswith("# ends ")]
    kept.append(f"# ends frames={frames} lives={number(report['lives'])} score={number(report['score'])} seed={seed}")
    Path(path).write_text("\n".join(kept) + "\n")
    print(f"{room}: in {report['room']} after {frames} frames ({frames / 60:.1f} s), "
          f"lives {number(report['lives'])}, score {number(report['score'])}")


def main():
    game, room, out = sys.argv[1], sys.argv[2], sys.argv[3]
    if "--finish" in sys.argv[4:]:
        finish(game, room, out)
        return
    target = goal_x(room)
    frames = 9000
    jumps = []
    with tempfile.TemporaryDirectory() as data:
        for _ in range(200):
            frame, what = trouble(play(game, room, jumps, frames, data), target)
            if what == "done":
                write(out, jumps, frames)
                finish(game, room, out)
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
