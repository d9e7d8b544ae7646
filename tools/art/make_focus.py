#!/usr/bin/env python3
"""Builds assets/sprites/focus.spr: the corner of the highlight round the button that keys and pads
have focused. The game draws it at the four corners of the button, mirrored, and lets it breathe.

Run it from anywhere: python3 tools/art/make_focus.py
"""
import os

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))

CORNER = [
    "KKKKKKKKKK",
    "KWWWWWWWWK",
    "KWYYYYYYWK",
    "KWYKKKKKKK",
    "KWYK......",
    "KWYK......",
    "KWYK......",
    "KWYK......",
    "KWWK......",
    "KKKK......",
]


def main():
    lines = [
        "# The corner of the keys' focus highlight, drawn mirrored at the four corners of a button.",
        "# Made by tools/art/make_focus.py: edit that and run it again rather than this file.",
        "",
        "sprite focus_corner",
        "size %d %d" % (len(CORNER[0]), len(CORNER)),
        "scale 4",
        "origin 0 0",
        "use base",
        "palette",
        "  Y ffd23a",
        "end",
        "frame",
    ] + CORNER + ["end", "endsprite"]
    with open(os.path.join(ROOT, "assets", "sprites", "focus.spr"), "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
