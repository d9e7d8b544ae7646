#!/usr/bin/env python3
"""Checks sprite text files the way the game's loader does, before the game is built.

    python3 tools/art/check_spr.py [SPRITE_DIR]     (default: assets/sprites)

Prints every problem as FILE:LINE: message and exits with 1 if there was any; otherwise prints a
one-line summary of what was read.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import sprlib  # noqa: E402


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "..", "assets", "sprites")
    errors = []
    palettes, sprites = sprlib.load_dir(os.path.normpath(folder), errors)
    for e in errors:
        print(e)
    if errors:
        return 1
    frames = sum(len(s.frames) for s in sprites.values())
    print("%d palettes, %d sprites, %d frames: no errors" % (len(palettes), len(sprites), frames))
    return 0


if __name__ == "__main__":
    sys.exit(main())
