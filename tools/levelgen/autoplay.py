#!/usr/bin/env python3
"""Finds a run through a level and writes it as a replay file.

It holds right and the run key, plays the level headless with a trace, and wherever the player dies
or stands stuck it tries a jump a little earlier, until the goal takes the player on to the next
room. The result is an ordinary replay file that ends with a line recording how the run ends
(`# ends frames=N lives=L score=S seed=1`): the tests play it and expect the same end.

    tools/levelgen/autoplay.py BUILD/nerlo-rummo hd_level tests/replays/hd_level.replay

A replay found here, or recorded by hand with --record, gets its end line from `--finish`:

    tools/levelgen/autoplay.py BUILD/nerlo-rummo hd_level tests/replays/hd_level.replay --finish

`--room-file FILE` plays the level from a room file being edited instead of the game's own.
`--from FILE` starts the search from the jumps and waits of a run written by this tool (one put
right by hand, say, with the wait a lift needs), and `--until N` keeps only those before frame N.
"""
import json
import subprocess
import sys
import tempfile
from pathlib import Path

CHIMNEY_ROOM = "hd_level6"
# More options for every run of the game: `--room-file FILE` plays a level being edited.
EXTRA = []


def write(path, jumps, frames):
    """`jumps`: (frame, length, key): the jump key pressed for `length` frames, or the right key let
    go for `length` frames (a wait, for a platform to come)."""
    lines = ["# A run through the level found by tools/levelgen/autoplay.py: hold right and run, jump and",
             "# wait at the frames below.", "0 right down", "0 z down"]
    for start, length, key in sorted(jumps):
        if key == "space":
            lines += [f"{start} space down", f"{start + length} space up"]
        else:
            lines += [f"{start} right up", f"{start + length} right down"]
    Path(path).write_text("\n".join(lines) + "\n")


def read(path, until):
    """The jumps and waits of a run that write() made, those that start before frame `until`."""
    jumps, down = [], {}
    for line in Path(path).read_text().splitlines():
        words = line.split()
        if len(words) != 3 or line.startswith("#") or words[0] == "0":
            continue
        at, key, how = int(words[0]), words[1], words[2]
        if (key, how) in (("space", "down"), ("right", "up")):
            down[key] = at
        elif key in down:
            start = down.pop(key)
            if start < until:
                jumps.append((start, at - start, key))
    return jumps


def play(game, room, jumps, frames, data):
    with tempfile.NamedTemporaryFile("w", suffix=".replay", delete=False) as r, \
         tempfile.NamedTemporaryFile("r", suffix=".trace", delete=False) as t:
        write(r.name, jumps, frames)
        subprocess.run([game, "--headless", "--room", room, "--replay", r.name, "--trace", t.name,
                        "--frames", str(frames), "--seed", "1", "--data-dir", data, *EXTRA], check=True,
                       capture_output=True)
        return [json.loads(line) for line in Path(t.name).read_text().splitlines()]


def trouble(trace, jumps=()):
    """The frame where the run goes wrong (death or stuck), 'done' when the goal has taken the player
    on to another room (the chimney's way down does not count). A wait of the run's own, and a climb
    (a lift carrying the player up a cliff), are not being stuck."""
    waits = [(start, start + length) for start, length, key in jumps if key == "right"]
    best_x, best_at, best_y = -1, 0, None
    for row in trace:
        p = row["player"]
        if row["room"] != trace[0]["room"]:
            return row["frame"], "died" if row["room"] == CHIMNEY_ROOM else "done"
        if p is None:
            return row["frame"], "died"
        waiting = any(a <= row["frame"] <= b for a, b in waits)
        if p["x"] > best_x + 1:
            best_x, best_at, best_y = p["x"], row["frame"], p["y"]
        elif waiting or p["y"] < best_y - 1:
            best_at, best_y = row["frame"], min(best_y, p["y"])
        elif row["frame"] - best_at > 200:  # longer than a goal takes to change the room, or a wait
            return best_at, "stuck"
    return trace[-1]["frame"], "slow"


def finish(game, room, path, seed=1):
    """Plays the replay until the goal's room change and appends the line recording its end."""
    with tempfile.TemporaryDirectory() as data, tempfile.NamedTemporaryFile("r", suffix=".trace") as t:
        subprocess.run([game, "--headless", "--room", room, "--replay", path, "--trace", t.name,
                        "--frames", "12000", "--seed", str(seed), "--data-dir", data, *EXTRA],
                       check=True, capture_output=True)
        trace = [json.loads(line) for line in Path(t.name).read_text().splitlines()]
    after = next((row for row in trace if row["room"] != room), None)
    if after is None:
        raise SystemExit(f"{path} never leaves {room}")
    frames = after["frame"] + 1
    with tempfile.TemporaryDirectory() as data:
        done = subprocess.run([game, "--headless", "--room", room, "--replay", path, "--frames", str(frames),
                               "--seed", str(seed), "--data-dir", data, "--report", *EXTRA],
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
    if "--room-file" in sys.argv[4:]:
        EXTRA.extend(["--room-file", sys.argv[sys.argv.index("--room-file") + 1]])
    if "--finish" in sys.argv[4:]:
        finish(game, room, out)
        return
    frames = 9000
    jumps = []
    if "--from" in sys.argv[4:]:
        until = int(sys.argv[sys.argv.index("--until") + 1]) if "--until" in sys.argv[4:] else frames
        jumps = read(sys.argv[sys.argv.index("--from") + 1], until)
    with tempfile.TemporaryDirectory() as data:
        for _ in range(200):
            frame, what = trouble(play(game, room, jumps, frames, data), jumps)
            if what == "done":
                write(out, jumps, frames)
                finish(game, room, out)
                return
            fixed = False
            # A jump a little earlier; then a jump with the air jump after it, for what is high or wide;
            # then a wait, for a platform to come round.
            tries = [[(0, length, "space")] for length in (16, 8, 24)]
            tries += [[(0, 10, "space"), (gap, 12, "space")] for gap in (16, 12, 22)]
            tries += [[(0, wait, "right")] for wait in (30, 60, 90, 140, 180, 240, 300)]
            for trial_jumps in tries:
                delay = sum(n for _, n, key in trial_jumps if key == "right")
                for lead in range(4, 70, 3):
                    start = frame - lead
                    added = [(start + at, n, key) for at, n, key in trial_jumps]
                    if start < 1 or any(abs(a - s) < 6 for a, _, _ in added for s, _, _ in jumps):
                        continue
                    trial = jumps + added
                    f2, w2 = trouble(play(game, room, trial, min(frames, frame + 400 + delay), data), trial)
                    if w2 == "done" or f2 > frame + 10 + delay:
                        jumps, fixed = trial, True
                        break
                if fixed:
                    break
            if not fixed:
                write(out, jumps, frames)  # the run so far, to look at with --trace
                raise SystemExit(f"cannot get past frame {frame} ({what}); the run so far is in {out}")
    raise SystemExit("gave up")


if __name__ == "__main__":
    main()
