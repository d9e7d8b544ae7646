#!/usr/bin/env python3
"""Builds assets/sprites/focus.spr: the corner of the highlight round the button that keys and pads
have focused. The game draws it at the four corners of the button, mirrored, and lets it breathe.

Run it from anywhere: python3 tools/art/make_focus.py
"""
import sprfile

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
        sprfile.sprite_block("focus_corner", [CORNER], use="base", palette=[("Y", "ffd23a")]),
    ]
    sprfile.write("focus.spr", "\n".join(lines))


if __name__ == "__main__":
    main()
