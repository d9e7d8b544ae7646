#!/usr/bin/env python3
"""Makes every generated sprite and room file again from its script, or checks that the files in the
tree are exactly what their scripts make.

    tools/regenerate.py            runs every script; they overwrite their files in place
    tools/regenerate.py --check    runs them in a scratch copy of tools/ and assets/ and lists every
                                   file that differs from the tree's, that no script writes, or that
                                   a script writes but the tree lacks; exits with 1 if there is any

The scripts run stage by stage. Every script of a stage may run at the same time as the others of
its stage, so a script may read only what an earlier stage wrote. Adding a generator is one line in
the stage it belongs to.
"""
import argparse
import concurrent.futures
import os
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))

STAGES = [
    # Art drawn from its script alone.
    [
        "tools/art/make_art.py",
        "tools/art/make_blocks.py",
        "tools/art/make_characters.py",
        "tools/art/make_continue.py",
        "tools/art/make_enemies.py",
        "tools/art/make_enemies_more.py",
        "tools/art/make_fireball.py",
        "tools/art/make_focus.py",
        "tools/art/make_font.py",
        "tools/art/make_goals.py",
        "tools/art/make_lobby.py",
        "tools/art/make_options.py",
        "tools/art/make_overlays.py",
        "tools/art/make_pickups.py",
        "tools/art/make_results.py",
        "tools/art/make_timeattack.py",
        "tools/art/make_service.py",
        "tools/art/make_shop.py",
        "tools/art/make_ui.py",
    ],
    # Art that reads art: the menus borrow the palettes, tiles and backgrounds make_art.py writes.
    [
        "tools/art/make_menus.py",
    ],
    # The rooms and their order.
    [
        "tools/levelgen/make_rooms.py",
    ],
]

# The folders whose files are generated, and the files in them drawn or written by hand.
GENERATED = ["assets/sprites", "assets/rooms"]
BY_HAND = {"assets/sprites/00_palettes.spr"}


def run_script(root, script):
    env = dict(os.environ, PYTHONDONTWRITEBYTECODE="1")
    done = subprocess.run([sys.executable, os.path.join(root, script)], cwd=root, env=env,
                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    return script, done.returncode, done.stdout


def run_stages(root):
    """Runs every stage in `root`; returns the scripts that failed, each with its output."""
    failed = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=os.cpu_count() or 2) as pool:
        for stage in STAGES:
            for script, code, output in pool.map(lambda s: run_script(root, s), stage):
                if code != 0:
                    failed.append((script, output))
            if failed:
                break
    return failed


def generated_files(root):
    """Every file below the generated folders but those made by hand, relative to `root`."""
    found = set()
    for folder in GENERATED:
        base = os.path.join(root, folder)
        for dirpath, _, names in os.walk(base):
            for name in names:
                rel = os.path.relpath(os.path.join(dirpath, name), root)
                if rel not in BY_HAND:
                    found.add(rel)
    return found


def first_difference(a, b):
    with open(a, "rb") as fa, open(b, "rb") as fb:
        la, lb = fa.read().split(b"\n"), fb.read().split(b"\n")
    for i, (x, y) in enumerate(zip(la, lb)):
        if x != y:
            return i + 1
    return min(len(la), len(lb)) + 1


def check():
    scratch = tempfile.mkdtemp(prefix="nr_regenerate_")
    try:
        for folder in ("tools", "assets"):
            shutil.copytree(os.path.join(ROOT, folder), os.path.join(scratch, folder),
                            ignore=shutil.ignore_patterns("__pycache__", "*.pyc"))
        # What no script makes again must not survive from the copy.
        for rel in generated_files(scratch):
            os.remove(os.path.join(scratch, rel))
        failed = run_stages(scratch)
        for script, output in failed:
            print("%s failed:\n%s" % (script, output.rstrip()))
        if failed:
            return 1
        ours, made = generated_files(ROOT), generated_files(scratch)
        problems = []
        for rel in sorted(ours - made):
            problems.append("%s: no script writes it (add its script to tools/regenerate.py, or list it "
                            "as made by hand)" % rel)
        for rel in sorted(made - ours):
            problems.append("%s: its script writes it but the tree does not have it" % rel)
        for rel in sorted(ours & made):
            a, b = os.path.join(ROOT, rel), os.path.join(scratch, rel)
            if open(a, "rb").read() != open(b, "rb").read():
                problems.append("%s: differs from what its script makes, first at line %d"
                                % (rel, first_difference(a, b)))
        for p in problems:
            print(p)
        if problems:
            print("Run tools/regenerate.py and commit what it writes (or fix the script).")
            return 1
        print("%d generated files are what their scripts make" % len(ours))
        return 0
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--check", action="store_true",
                        help="compare with a fresh run in a scratch copy instead of writing in place")
    args = parser.parse_args()
    if args.check:
        return check()
    failed = run_stages(ROOT)
    for script, output in failed:
        print("%s failed:\n%s" % (script, output.rstrip()))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
